/*
 * Picks a badge's drawing by comparing against each badge in turn. The rows are string literals,
 * so the views stay valid after the vector is copied or moved. Rows within one drawing have equal
 * length, though drawings differ in size.
 */
#include "app/dog/pixel_badges.hpp"

namespace yipp {

std::optional<PixelBadge> pixelBadge(Badge badge, bool small) {
    // clang-format off
    if (badge == Badge::sleepMarks) {
        // Two marks on one 8 by 8 grid: the larger at the upper right, the smaller at the lower
        // left.
        return PixelBadge{
            "....####",
            "......#.",
            ".....#..",
            "....####",
            "###.....",
            "..#.....",
            ".#......",
            "###.....",
        };
    }
    if (badge == Badge::questionMark) {
        return PixelBadge{
            ".###.",
            "#...#",
            "....#",
            "...#.",
            "..#..",
            ".....",
            "..#..",
        };
    }
    if (badge == Badge::doubleExclamation) {
        return PixelBadge{
            "##.##",
            "##.##",
            "##.##",
            "##.##",
            ".....",
            "##.##",
        };
    }
    if (badge == Badge::speaker) {
        return PixelBadge{
            "...#..#.",
            "..##...#",
            "####.#.#",
            "####.#.#",
            "####.#.#",
            "..##...#",
            "...#..#.",
        };
    }
    if (badge == Badge::rainCloud) {
        return PixelBadge{
            "..##...",
            ".####..",
            ".######",
            "#######",
            ".......",
            ".#..#..",
            "#..#...",
        };
    }
    // Must come before the plain heart test, which would otherwise also catch the small one. This
    // heart is 5 by 4 cells, the full one 7 by 6; other badges ignore small.
    if (badge == Badge::heart && small) {
        return PixelBadge{
            ".#.#.",
            "#####",
            ".###.",
            "..#..",
        };
    }
    if (badge == Badge::heart) {
        return PixelBadge{
            ".##.##.",
            "#######",
            "#######",
            ".#####.",
            "..###..",
            "...#...",
        };
    }
    // clang-format on
    return std::nullopt;
}

}  // namespace yipp
