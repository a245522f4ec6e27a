#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/dog/badge.hpp"

namespace yipp {

// A badge drawn cell by cell for tray sizes, where the badge glyphs are only a few pixels
// high and would blur into smudges. Rows top to bottom; "#" is ink, anything else clear.
using PixelBadge = std::vector<std::string_view>;

// The hand-drawn stand-in for a badge's glyph; `small` picks the smaller variant where one
// exists (the beating heart). None for a badge without one.
std::optional<PixelBadge> pixelBadge(Badge badge, bool small);

}  // namespace yipp
