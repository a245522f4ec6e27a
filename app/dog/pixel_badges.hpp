#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace yipp {

// A badge drawn cell by cell for tray sizes, where the badge glyphs are only a few pixels
// high and would blur into smudges. Rows top to bottom; "#" is ink, anything else clear.
using PixelBadge = std::vector<std::string_view>;

// The hand-drawn stand-in for a badge glyph, by the glyph's name; `small` picks the smaller
// variant where one exists (the beating heart). None for a glyph without one.
std::optional<PixelBadge> pixelBadge(std::string_view glyph, bool small);

}  // namespace yipp
