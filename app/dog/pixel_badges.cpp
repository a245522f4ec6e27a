#include "app/dog/pixel_badges.hpp"

namespace yipp {

std::optional<PixelBadge> pixelBadge(std::string_view glyph, bool small) {
    // clang-format off
    if (glyph == "zzz") {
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
    if (glyph == "questionmark") {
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
    if (glyph == "exclamationmark.2") {
        return PixelBadge{
            "##.##",
            "##.##",
            "##.##",
            "##.##",
            ".....",
            "##.##",
        };
    }
    if (glyph == "speaker.wave.3.fill") {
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
    if (glyph == "cloud.rain.fill") {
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
    if (glyph == "heart.fill" && small) {
        return PixelBadge{
            ".#.#.",
            "#####",
            ".###.",
            "..#..",
        };
    }
    if (glyph == "heart.fill") {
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
