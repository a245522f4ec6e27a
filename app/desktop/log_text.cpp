/*
 * Makes text fit for a single log line by replacing control and direction characters with visible
 * escapes. One pass walks the bytes, tests for each kind of sequence in turn, and copies whatever
 * matches none. Sequences of several bytes are recognised whole and skipped whole.
 */
#include "app/desktop/log_text.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace yipp {

namespace {

// The code point of a three-byte sequence starting at `i`, or none.
std::optional<uint32_t> threeByte(std::string_view text, std::size_t i) {
    // Keeps both following bytes inside the text; a sequence cut off at the end gives none.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    if ((byte(i) & 0xF0) != 0xE0 || (byte(i + 1) & 0xC0) != 0x80 || (byte(i + 2) & 0xC0) != 0x80)
        return std::nullopt;
    // Joins 4, 6 and 6 payload bits: E2 80 AE gives 0x2000 | 0 | 0x2E = U+202E.
    return ((byte(i) & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
}

// Also holds the line and paragraph separators, U+2028 and U+2029.
bool isDirectionalMark(uint32_t code) {
    return code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029;
}

std::string escaped(const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string safeLogText(std::string_view utf8) {
    std::string safe;
    safe.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '\n') {
            safe += "\\n";
        } else if (byte == '\t') {
            safe += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            safe += escaped("\\x%02x", byte);
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            // C1 controls, U+0080–U+009F.
            safe += escaped("\\u%04x", static_cast<unsigned char>(utf8[i + 1]));
            // Skips the second byte, which would otherwise be copied as a stray.
            ++i;
        } else if (const auto code = threeByte(utf8, i); code && isDirectionalMark(*code)) {
            safe += escaped("\\u%04x", *code);
            i += 2;
        } else if (byte == 0xD8 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) == 0x9C) {
            safe += "\\u061c";  // the Arabic letter mark
            ++i;
        } else {
            // Other multi-byte characters pass through here unchanged, one byte per turn.
            safe += static_cast<char>(byte);
        }
    }
    return safe;
}

}  // namespace yipp
