#!/usr/bin/env python3
"""Writes app/text/character_extenders.cpp: the code points that continue the character
before them when characters are counted the way a reader sees them.

They are the combining marks (general categories Mn, Me and Mc, less the few spacing marks that
stand on their own), plus joiners, emoji modifiers, tags, Hangul vowel and final jamo and the
Thai and Lao vowel signs that hang on a consonant. Made from Python's Unicode database:

    python3 tools/make_character_extenders.py app/text/character_extenders.cpp
"""

import sys
import unicodedata

# Spacing marks that begin a character of their own.
STANDALONE_MARKS = {0x102B, 0x102C, 0x1038, 0x1062, 0x1063, 0x1064, 0x1067, 0x1068, 0x1069, 0x106A,
                    0x106B, 0x106C, 0x106D, 0x1083, 0x1087, 0x1088, 0x1089, 0x108A, 0x108B, 0x108C,
                    0x108F, 0x109A, 0x109B, 0x109C, 0x1A61, 0x1A63, 0x1A64, 0xAA7B, 0xAA7D,
                    0x11720, 0x11721}

EXTRA_RANGES = [
    (0x0E33, 0x0E33),    # Thai sara am
    (0x0EB3, 0x0EB3),    # Lao vowel sign am
    (0x1160, 0x11FF),    # Hangul vowel and final jamo
    (0x200C, 0x200D),    # zero-width non-joiner and joiner
    (0xD7B0, 0xD7FF),    # Hangul jamo extended-B
    (0xFF9E, 0xFF9F),    # halfwidth katakana sound marks
    (0x1F3FB, 0x1F3FF),  # emoji skin-tone modifiers
    (0xE0020, 0xE007F),  # tags
]


def extends(code_point):
    if code_point in STANDALONE_MARKS:
        return False
    if unicodedata.category(chr(code_point)) in ("Mn", "Me", "Mc"):
        return True
    return any(first <= code_point <= last for first, last in EXTRA_RANGES)


def ranges():
    start = None
    for code_point in range(0x110000):
        if extends(code_point):
            if start is None:
                start = code_point
        elif start is not None:
            yield start, code_point - 1
            start = None


def main(path):
    found = list(ranges())
    lines = [
        "// Made by tools/make_character_extenders.py from Unicode "
        f"{unicodedata.unidata_version}; do not edit by hand.",
        '#include "app/text/character_extenders.hpp"',
        "",
        "namespace yipp {",
        "",
        f"const std::array<CodePointRange, {len(found)}> characterExtenders{{{{",
    ]
    lines += [f"    {{0x{first:04X}, 0x{last:04X}}}," for first, last in found]
    lines += ["}};", "", "}  // namespace yipp", ""]
    with open(path, "w", encoding="ascii") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
