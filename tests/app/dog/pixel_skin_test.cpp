/*
 * Draws small character grids into images and samples single pixels to check colours, holes, sizes
 * and halos. The fixture's skin is built with two unusual colours and a device pixel ratio of 2,
 * so text, base and system colours can be told apart in the samples. The first tests cover frames,
 * portraits and icon art; the later ones cover the square tray drawings, where cells grow only by
 * whole factors and nothing is smoothed.
 */
#include "app/dog/pixel_skin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace yipp {
namespace {

const QColor text(20, 30, 40);
const QColor base(240, 230, 220);
constexpr double ratio = 2;  // whole device pixels per cell: 3 in frames, 8 in portraits

// The colour at the middle of a cell of a picture drawn with `pixel` points per cell.
QColor cellColor(const QImage& image, std::size_t column, std::size_t row, double pixel) {
    // Device pixels per cell. For a frame this is 1.5 * 2 = 3, so column 5 is read at 5.5 * 3 =
    // 16.5, cut to 16, the middle of pixels 15 to 17.
    const double side = pixel * image.devicePixelRatio();
    return image.pixelColor(static_cast<int>((static_cast<double>(column) + 0.5) * side),
                            static_cast<int>((static_cast<double>(row) + 0.5) * side));
}

bool isOpaque(const QColor& color, const QColor& expected) {
    // QColor::rgb leaves the alpha out of the comparison, so opacity has to be tested separately.
    return color.alpha() == 255 && color.rgb() == expected.rgb();
}

class PixelSkinTest : public ::testing::Test {
protected:
    PixelSkin skin{DogPalette{.text = text, .base = base, .devicePixelRatio = ratio}};
};

// The first row holds one cell of each kind: ink, red, pink, a hole, a clear cell and a letter
// with no meaning to the drawing. The last three must all stay clear. Only ink depends on the
// mode: black in a template, the given colour otherwise.
TEST(PixelSkinRender, PaintsEachKindOfCell) {
    const PixelGrid grid{"#rpo.x............", "..................", "..................",
                         "..................", "..................", "..................",
                         "..................", "..................", "..................",
                         "..................", "..................", ".................#"};
    const QColor ink(0, 128, 0);
    for (bool isTemplate : {false, true}) {
        SCOPED_TRACE(isTemplate ? "template" : "colour");
        const QImage image = PixelSkin::render(grid, 4, isTemplate, ink, 1);
        // 18 columns and 12 rows at 4 pixels each.
        EXPECT_EQ(image.size(), QSize(72, 48));
        EXPECT_TRUE(isOpaque(cellColor(image, 0, 0, 4), isTemplate ? QColor(0, 0, 0) : ink));
        EXPECT_TRUE(isOpaque(cellColor(image, 1, 0, 4), SystemColors::red()));
        EXPECT_TRUE(isOpaque(cellColor(image, 2, 0, 4), SystemColors::pink()));
        for (std::size_t clear : {3, 4, 5}) EXPECT_EQ(cellColor(image, clear, 0, 4).alpha(), 0);
        // The last cell, column 17 and row 11, covers x from 68 to 71 and y from 44 to 47, so 67
        // is the first pixel outside it.
        EXPECT_TRUE(isOpaque(image.pixelColor(71, 47), isTemplate ? QColor(0, 0, 0) : ink));
        EXPECT_EQ(image.pixelColor(67, 47).alpha(), 0) << "a cell covers exactly 4 pixels";
    }
}

TEST_F(PixelSkinTest, TrayFramesAreTemplatesExceptWhenBarking) {
    const std::pair<DogMood, std::size_t> frameCounts[] = {
        {DogMood::napping, 2}, {DogMood::sniffing, 1}, {DogMood::growling, 1},
        {DogMood::barking, 2}, {DogMood::sulking, 1},  {DogMood::proud, 2},
    };
    for (const auto& [mood, count] : frameCounts) {
        SCOPED_TRACE(std::string(toString(mood)));
        const std::vector<SkinImage>& frames = skin.frames(mood);
        ASSERT_EQ(frames.size(), count);
        for (const SkinImage& frame : frames) {
            EXPECT_EQ(frame.isTemplate, mood != DogMood::barking);
            // In points: 18 * 1.5 = 27 wide and 12 * 1.5 = 18 high, doubled in device pixels by
            // the ratio of 2.
            EXPECT_EQ(frame.size(), QSizeF(27, 18));
            EXPECT_EQ(frame.pixels.size(), QSize(54, 36));
        }
    }
}

TEST_F(PixelSkinTest, BarkingFramesAreRedInkWithRedMarks) {
    const std::vector<SkinImage>& frames = skin.frames(DogMood::barking);
    const std::vector<PixelGrid> grids = PixelArt::frames(DogMood::barking);
    // Asserted before the loop, so that missing frames fail here and the read of frame 0 below
    // stays in range.
    ASSERT_EQ(frames.size(), grids.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(isOpaque(cellColor(frames[k].pixels, 5, 6, 1.5), SystemColors::red()))
            << "the body";
        EXPECT_EQ(cellColor(frames[k].pixels, 0, 11, 1.5).alpha(), 0) << "no halo when coloured";
    }
    // Only the first barking frame is sampled for a mark.
    EXPECT_TRUE(isOpaque(cellColor(frames[0].pixels, 17, 1, 1.5), SystemColors::red()))
        << "a bark mark";
}

TEST_F(PixelSkinTest, TemplateFramesUseTheTextColourWithABaseHalo) {
    // Unlike a bare template render, which uses black ink, a finished tray frame already carries
    // the palette's text colour, with a halo in the base colour around it.
    const QImage& growl = skin.frames(DogMood::growling).front().pixels;
    EXPECT_TRUE(isOpaque(cellColor(growl, 5, 6, 1.5), text)) << "the body";
    EXPECT_TRUE(isOpaque(cellColor(growl, 14, 4, 1.5), text)) << "red teeth keep only their shape";
    // Row 5 ends at column 12; the pixel just right of it is halo, two further is clear.
    EXPECT_TRUE(isOpaque(growl.pixelColor(13 * 3, 5 * 3 + 1), base));
    // Column 13 starts at pixel 39, which is halo, while 41 is clear again: the halo is narrower
    // than a cell of 3 pixels.
    EXPECT_EQ(growl.pixelColor(13 * 3 + 2, 5 * 3 + 1).alpha(), 0);
}

TEST_F(PixelSkinTest, EyeStaysAHoleInEveryFrameAndPortrait) {
    int eyes = 0;
    for (DogMood mood : allDogMoods) {
        const std::vector<PixelGrid> grids = PixelArt::frames(mood);
        const std::vector<SkinImage>& frames = skin.frames(mood);
        for (std::size_t k = 0; k < grids.size(); ++k) {
            for (std::size_t row = 0; row < PixelArt::rows; ++row) {
                // Takes the first hole in each row, so an eye counts once per row that contains
                // it.
                const std::size_t column = grids[k][row].find('o');
                if (column == std::string_view::npos) continue;
                SCOPED_TRACE(std::string(toString(mood)) + " frame " + std::to_string(k));
                ++eyes;
                EXPECT_EQ(cellColor(frames[k].pixels, column, row, 1.5).alpha(), 0);
                // A mood has one portrait, so it is compared with the first grid only.
                if (k == 0) {
                    EXPECT_EQ(cellColor(skin.portrait(mood).pixels, column, row, 4).alpha(), 0);
                }
            }
        }
    }
    // Also keeps the test from passing without checking anything, as it would if no grid had an
    // eye: 1 + 1 + 2 + 1 + 2 = 7 for sniffing, growling, barking, sulking and proud.
    EXPECT_EQ(eyes, 7) << "every grid but the two napping ones has an eye";
}

TEST_F(PixelSkinTest, PortraitsAreColouredAndBarkingShowsTheOpenMouth) {
    const SkinImage& barking = skin.portrait(DogMood::barking);
    EXPECT_FALSE(barking.isTemplate);
    EXPECT_EQ(barking.size(), QSizeF(72, 48));
    // 72 by 48 points at a ratio of 2, which makes 8 device pixels per cell.
    EXPECT_EQ(barking.pixels.size(), QSize(144, 96));
    // Row 0, column 13 is ink and row 1, column 17 a bark mark only in the open-mouth grid.
    EXPECT_TRUE(isOpaque(cellColor(barking.pixels, 13, 0, 4), SystemColors::red()));
    EXPECT_TRUE(isOpaque(cellColor(barking.pixels, 17, 1, 4), SystemColors::red()));
    EXPECT_EQ(cellColor(barking.pixels, 12, 1, 4).alpha(), 255);
    EXPECT_EQ(cellColor(barking.pixels, 13, 1, 4).alpha(), 255);

    const SkinImage& proud = skin.portrait(DogMood::proud);
    EXPECT_TRUE(isOpaque(cellColor(proud.pixels, 0, 0, 4), text)) << "the slanted tail of proud";
    EXPECT_TRUE(isOpaque(cellColor(proud.pixels, 15, 4, 4), SystemColors::pink()));
}

TEST_F(PixelSkinTest, IconArtIsTheNappingPortraitInColour) {
    const SkinImage& icon = skin.iconArt();
    // Compares addresses, so the portrait must be kept by the skin and not drawn anew for each
    // call.
    EXPECT_EQ(&icon, &skin.portrait(DogMood::napping));
    EXPECT_EQ(icon.size(), QSizeF(72, 48));
    EXPECT_TRUE(isOpaque(cellColor(icon.pixels, 2, 9, 4), text));
}

TEST_F(PixelSkinTest, OffersItsTwoExtraBarkLines) {
    // The placeholders in braces are expected untouched; the skin does not fill them in.
    EXPECT_EQ(skin.extraBarkLines(), (std::vector<std::string>{"{app} TOOK {value}. GAME OVER?",
                                                               "WARNING: {app} AT {value}."}));
}

}  // namespace
}  // namespace yipp

namespace yipp {
namespace {

// Pixel art drawn for the tray is never smoothed: every pixel is fully clear or fully opaque.
bool hasOnlyWholePixels(const QImage& image) {
    // A completely clear image passes as well, so this says nothing about whether something was
    // drawn.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = image.pixelColor(x, y).alpha();
            if (alpha != 0 && alpha != 255) return false;
        }
    }
    return true;
}

// Columns between the leftmost and rightmost pixel that is not clear.
int inkedWidth(const QImage& image) {
    // Starting beyond both ends lets the first inked pixel set both limits. An image without ink
    // gives a negative width: for 16 columns, -1 - 16 + 1 = -16. Clear gaps between the outer
    // pixels count as part of the width.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right - left + 1;
}

TEST_F(PixelSkinTest, TraySizesAreDrawnSquareInWholePixelsForEveryMood) {
    for (DogMood mood : allDogMoods) {
        for (const SkinImage& frame : skin.frames(mood)) {
            // The drawings are matched with traySides by position, so the lengths must agree
            // before either is indexed.
            ASSERT_EQ(frame.traySizes.size(), traySides.size());
            for (std::size_t k = 0; k < traySides.size(); ++k) {
                SCOPED_TRACE(std::string(toString(mood)) + " at " + std::to_string(traySides[k]));
                const QImage& drawn = frame.traySizes[k];
                EXPECT_EQ(drawn.size(), QSize(traySides[k], traySides[k]));
                EXPECT_TRUE(hasOnlyWholePixels(drawn));
                EXPECT_LE(inkedWidth(drawn), traySides[k]);
            }
        }
    }
}

// Ink in the first and last column makes the inked width equal to the full drawn width of the
// grid.
TEST(PixelSkinTray, CellsGrowByWholeFactorsWithTheTray) {
    const PixelGrid grid{"#................#", "..................", "..................",
                         "..................", "..................", "..................",
                         "..................", "..................", "..................",
                         "..................", "..................", ".................."};
    // The factor is the largest whole one that fits. Side 32 stays at 18 because 2 * 18 = 36 is
    // too wide, 38 has room for 36, and 48 stays there because 3 * 18 = 54 does not fit. Side 16
    // is narrower than 18 columns, so the grid shrinks to fill it.
    const struct {
        int side;
        int inked;  // first to last ink column: 18 cells apart, or shrunk to fit
    } cases[] = {{16, 16}, {20, 18}, {22, 18}, {32, 18}, {38, 36}, {48, 36}};
    for (const auto& [side, inked] : cases) {
        SCOPED_TRACE(side);
        const QImage drawn = PixelSkin::drawnForTray(grid, side, false, Qt::black);
        EXPECT_EQ(inkedWidth(drawn), inked);
        // Holds for the shrunk size of 16 too, so fitting the grid must not blend neighbouring
        // cells.
        EXPECT_TRUE(hasOnlyWholePixels(drawn));
    }
}

}  // namespace
}  // namespace yipp
