#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/judgement/dog_mood.hpp"

namespace yipp {

// One pose of the pixel pup: 12 rows (row 0 at the top) of 18 one-byte cells.
// "#" ink, "r" red, "p" pink, "o" the eye (a transparent hole), anything else empty.
using PixelGrid = std::array<std::string_view, 12>;

namespace PixelArt {

inline constexpr std::size_t columns = 18;
inline constexpr std::size_t rows = 12;

constexpr bool isWellFormed(const PixelGrid& grid) {
    for (std::string_view row : grid) {
        if (row.size() != columns) return false;
    }
    return true;
}

extern const PixelGrid nap;
extern const PixelGrid nap2;
extern const PixelGrid sniff;
extern const PixelGrid growl;
extern const PixelGrid sulk;
extern const PixelGrid bark;
extern const PixelGrid barkClosed;
extern const PixelGrid proud;
extern const PixelGrid proud2;

// The grids of a mood, in playing order.
std::vector<PixelGrid> frames(DogMood mood);

}  // namespace PixelArt
}  // namespace yipp
