/*
 * Checks the dog built from symbol glyphs, from loading a glyph through layout to the finished
 * pictures. A pose names a dog and perhaps a badge, SymbolDog::resolve loads their glyphs at a
 * scale, place turns those into rectangles, and SymbolSkin::render paints the result. The layout
 * tests compare rectangles, while the picture tests count pixels of a given colour or find their
 * centre. At a scale equal to the picture's own, with one device pixel per unit, the rectangles
 * from place can be used directly as pixel areas.
 */
#include "app/dog/symbol_skin.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <cmath>
#include <functional>
#include <string>

namespace yipp {
namespace {

// Text and base are unlike each other, and the text's channels add up to 90, well above the limit
// of 30 used for black below. A match therefore points to one source.
const QColor text(20, 30, 40);
const QColor base(240, 230, 220);

// Centre of mass, in device pixels, of the pixels that pass `keep`; (-1, -1) when none does.
QPointF centroid(const QImage& image, const std::function<bool(const QColor&)>& keep) {
    double x = 0, y = 0, count = 0;
    for (int j = 0; j < image.height(); ++j) {
        for (int i = 0; i < image.width(); ++i) {
            if (!keep(image.pixelColor(i, j))) continue;
            x += i;
            y += j;
            ++count;
        }
    }
    // With no matching pixel the division would be 0 / 0, so a point outside any picture stands
    // for nothing found.
    return count == 0 ? QPointF(-1, -1) : QPointF(x / count, y / count);
}

int countPixels(const QImage& image, const QRect& area,
                const std::function<bool(const QColor&)>& keep) {
    int count = 0;
    // The last row and column of a QRect belong to it, hence the inclusive comparisons. The area
    // has to lie inside the image, as pixelColor has no valid colour to give beyond it.
    for (int j = area.top(); j <= area.bottom(); ++j) {
        for (int i = area.left(); i <= area.right(); ++i)
            count += keep(image.pixelColor(i, j)) ? 1 : 0;
    }
    return count;
}

bool isInk(const QColor& color) {
    // More than half opaque counts as ink, which leaves out the faint outer edge of smooth shapes.
    return color.alpha() > 128;
}
auto isHue(const QColor& hue) {
    // rgb() ignores alpha, so the colour must match exactly while nearly opaque pixels still
    // count. Pixels mixed from two colours match neither.
    return [hue](const QColor& color) { return color.alpha() > 200 && color.rgb() == hue.rgb(); };
}

TEST(SymbolGlyphs, EveryPoseGlyphIsBundledAndUnknownNamesGiveNothing) {
    EXPECT_TRUE(QFile::exists(":/glyphs/dog.svg"));
    EXPECT_TRUE(QFile::exists(":/icons/yippYippCPU.svg"));
    for (DogMood mood : allDogMoods) {
        for (const SymbolDog::Pose& pose : SymbolDog::poses(mood)) {
            // A pose without a badge checks its dog's name twice, which spares a separate case.
            const std::string badge(pose.badge ? glyphName(*pose.badge) : pose.dog);
            for (const std::string& name : {pose.dog, badge}) {
                SCOPED_TRACE(name);
                const std::optional<SymbolGlyph> glyph = SymbolGlyph::load(name, 6.5);
                ASSERT_TRUE(glyph.has_value());
                // At 6.5 points the expected height is 6.5 * 1.12 = 7.28, give or take 1.
                EXPECT_NEAR(glyph->size().height(), 6.5 * 1.12, 1.0) << "about one em high";
            }
        }
    }
    EXPECT_FALSE(SymbolGlyph::load("dog.wag", 10).has_value());
    EXPECT_FALSE(SymbolGlyph::load("", 10).has_value());
}

TEST(SymbolDogLayout, DogStandsBottomLeftAndBadgeSitsTopRight) {
    // The picture is 24 by 18 units, so scale 2 makes it 48 by 36. Placed at (10, 5), its right
    // edge is 10 + 48 = 58 and its bottom is 5 + 36 = 41.
    const SymbolDog::Resolved sniff = SymbolDog::resolve(SymbolDog::poses(DogMood::sniffing)[0], 2);
    const SymbolDog::Placement placement = sniff.place(QPointF(10, 5));
    ASSERT_TRUE(placement.dog && placement.badge);
    EXPECT_DOUBLE_EQ(placement.dog->left(), 10);
    EXPECT_DOUBLE_EQ(placement.dog->bottom(), 5 + 36);
    EXPECT_DOUBLE_EQ(placement.badge->right(), 10 + 48);
    EXPECT_DOUBLE_EQ(placement.badge->top(), 5);
    // The dog keeps the size its glyph was loaded at, so placing it involves no stretching.
    EXPECT_NEAR(placement.dog->height(), sniff.dog->size().height(), 1e-9);
    EXPECT_FALSE(placement.mirrorsDog);
}

TEST(SymbolDogLayout, SulkingMirrorsTheDogToTheRightAndPutsTheCloudLeft) {
    const SymbolDog::Pose sulk = SymbolDog::poses(DogMood::sulking)[0];
    const SymbolDog::Placement placement = SymbolDog::resolve(sulk, 1).place(QPointF(0, 0));
    ASSERT_TRUE(placement.dog && placement.badge);
    EXPECT_TRUE(placement.mirrorsDog);
    EXPECT_DOUBLE_EQ(placement.dog->right(), 24);
    EXPECT_DOUBLE_EQ(placement.dog->bottom(), 18);
    EXPECT_DOUBLE_EQ(placement.badge->left(), 0);
    EXPECT_DOUBLE_EQ(placement.badge->top(), 0);

    // In pixels: the dog's head (its highest ink) is now on the left of the dog, and the cloud
    // reads the same as when it sits unmirrored on the right.
    const QImage flipped = SymbolSkin::render(sulk, 3, QColor(0, 0, 0), 1);
    SymbolDog::Pose unflipped = sulk;
    unflipped.flip = false;
    const QImage plain = SymbolSkin::render(unflipped, 3, QColor(0, 0, 0), 1);
    const QRect leftCorner =
        SymbolDog::resolve(sulk, 3).place(QPointF(0, 0)).badge->toAlignedRect();
    const QRect rightCorner =
        SymbolDog::resolve(unflipped, 3).place(QPointF(0, 0)).badge->toAlignedRect();
    // The two corners are walked pixel by pixel with the same offsets, which needs equal sizes.
    ASSERT_EQ(leftCorner.size(), rightCorner.size());
    // One sum compares the clouds read in the same direction, the other reads the unflipped one
    // from right to left. Had the cloud been mirrored along with the dog, the second sum would be
    // the small one. Row j needs no offset because the badge starts at the top of the picture.
    double same = 0, mirrored = 0;
    for (int j = 0; j < leftCorner.height(); ++j) {
        for (int i = 0; i < leftCorner.width(); ++i) {
            const int left = flipped.pixelColor(leftCorner.left() + i, j).alpha();
            same += std::abs(left - plain.pixelColor(rightCorner.left() + i, j).alpha());
            mirrored += std::abs(left - plain.pixelColor(rightCorner.right() - i, j).alpha());
        }
    }
    EXPECT_LT(same * 4, mirrored) << "the cloud is not mirrored";

    // Only rows 20 to 53 are used, as the badge sits at the top and would pull the centre towards
    // its own side. The middle of the 72 pixel width is 36.
    const QPointF flippedDog = centroid(flipped.copy(0, 20, 72, 34), isInk);
    const QPointF plainDog = centroid(plain.copy(0, 20, 72, 34), isInk);
    EXPECT_GT(flippedDog.x(), 36) << "dog on the right half";
    EXPECT_LT(plainDog.x(), 36);
}

TEST(SymbolDogLayout, SmallHeartBeatsInTheMiddleOfTheLargeHeartsBox) {
    const std::vector<SymbolDog::Pose> proud = SymbolDog::poses(DogMood::proud);
    ASSERT_EQ(proud.size(), 2u);
    const SymbolDog::Placement large = SymbolDog::resolve(proud[0], 1).place(QPointF(0, 0));
    const SymbolDog::Placement small = SymbolDog::resolve(proud[1], 1).place(QPointF(0, 0));
    ASSERT_TRUE(large.badge && small.badge);
    EXPECT_LT(small.badge->width(), large.badge->width());
    // Only the large heart touches the right edge at 24. Lining up the small one there as well
    // would shift its centre and make the beat look like a sideways jump.
    EXPECT_NEAR(small.badge->center().x(), large.badge->center().x(), 1e-9);
    EXPECT_NEAR(small.badge->center().y(), large.badge->center().y(), 1e-9);
    EXPECT_DOUBLE_EQ(large.badge->right(), 24);

    const QImage beat1 = SymbolSkin::render(proud[0], 3, text, 2);
    const QImage beat2 = SymbolSkin::render(proud[1], 3, text, 2);
    const QPointF centre1 = centroid(beat1, isHue(SystemColors::pink()));
    const QPointF centre2 = centroid(beat2, isHue(SystemColors::pink()));
    // Two pictures without any pink would both give (-1, -1) and agree with each other, so a real
    // position is required first.
    ASSERT_GT(centre1.x(), 0);
    // At scale 3 and two device pixels per unit the picture is 144 by 108 pixels, so the allowed
    // difference is less than one device pixel.
    EXPECT_NEAR(centre1.x(), centre2.x(), 0.75);
    EXPECT_NEAR(centre1.y(), centre2.y(), 0.75);
}

TEST(SymbolSkin, TemplateOnlyWhenThePictureHasNoFixedColour) {
    SymbolSkin skin(DogPalette{.text = text, .base = base, .devicePixelRatio = 2});
    // One flag per frame, so the length of a list also fixes how many frames the mood has.
    const std::pair<DogMood, std::vector<bool>> table[] = {
        {DogMood::napping, {true, true}}, {DogMood::sniffing, {true}},
        {DogMood::growling, {false}},     {DogMood::barking, {false, false}},
        {DogMood::sulking, {true}},       {DogMood::proud, {false, false}},
    };
    for (const auto& [mood, templates] : table) {
        SCOPED_TRACE(std::string(toString(mood)));
        const std::vector<SkinImage>& frames = skin.frames(mood);
        // The loop indexes the expected flags by frame number, so a different count has to stop
        // the test before that.
        ASSERT_EQ(frames.size(), templates.size());
        for (std::size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(frames[k].isTemplate, templates[k]);
            // The size is in logical units and the pixels are twice that: 24 by 18 becomes 48 by
            // 36 at a ratio of 2.
            EXPECT_EQ(frames[k].size(), QSizeF(24, 18));
            EXPECT_EQ(frames[k].pixels.size(), QSize(48, 36));
        }
    }
    // Growling keeps its dog in the text colour but its badge in orange.
    const QImage& growl = skin.frames(DogMood::growling)[0].pixels;
    EXPECT_GT(countPixels(growl, growl.rect(), isHue(text)), 20);
    EXPECT_GT(countPixels(growl, growl.rect(), isHue(SystemColors::orange())), 5);
}

TEST(SymbolSkin, TemplateFramesAreTextColouredWithABaseHalo) {
    SymbolSkin skin(DogPalette{.text = text, .base = base, .devicePixelRatio = 2});
    const QImage& nap = skin.frames(DogMood::napping)[0].pixels;
    EXPECT_GT(countPixels(nap, nap.rect(), isHue(text)), 50);
    EXPECT_GT(countPixels(nap, nap.rect(), isHue(base)), 50);
    const auto isBlack = [](const QColor& c) {
        // Nearly opaque and with channels adding up to less than 30. The text colour's 90 stays
        // clear of this, so only black left from the mask would be counted.
        return c.alpha() > 200 && c.red() + c.green() + c.blue() < 30;
    };
    EXPECT_EQ(countPixels(nap, nap.rect(), isBlack), 0) << "the black mask is gone";
}

TEST(SymbolSkin, BarkingPortraitIsTheRedDogWithTheRedSpeaker) {
    SymbolSkin skin(DogPalette{.text = text, .base = base, .devicePixelRatio = 1});
    const SkinImage& portrait = skin.portrait(DogMood::barking);
    EXPECT_FALSE(portrait.isTemplate);
    EXPECT_EQ(portrait.size(), QSizeF(72, 54));
    // The portrait is 72 by 54 at ratio 1, three times the 24 by 18 frame, so resolving the pose
    // at scale 3 gives the areas where its dog and badge were painted.
    const SymbolDog::Placement placement =
        SymbolDog::resolve(SymbolDog::poses(DogMood::barking)[0], 3).place(QPointF(0, 0));
    const auto red = isHue(SystemColors::red());
    EXPECT_GT(countPixels(portrait.pixels, placement.badge->toAlignedRect(), red), 40);
    EXPECT_GT(countPixels(portrait.pixels, placement.dog->toAlignedRect(), red), 400);
    // Not one pixel in the text colour, so neither the dog nor the speaker fell back to it.
    EXPECT_EQ(countPixels(portrait.pixels, portrait.pixels.rect(), isHue(text)), 0);
}

TEST(SymbolDog, MissingGlyphsAndInactivePaintersDrawNothing) {
    SymbolDog::Pose pose{.dog = "no.such.dog", .badge = Badge::heart};
    // A missing dog leaves its own part empty and does not make the whole pose fail, so the badge
    // is still there to be drawn.
    const SymbolDog::Resolved resolved = SymbolDog::resolve(pose, 1);
    EXPECT_FALSE(resolved.dog.has_value());
    ASSERT_TRUE(resolved.badge.has_value());
    const QImage image = SymbolSkin::render(pose, 1, text, 1);
    // At scale 1 the badge belongs in the upper right quarter, x 12 to 23 and y 0 to 8. The dog
    // would stand at the bottom, so rows 9 to 17 have to stay empty.
    EXPECT_GT(countPixels(image, QRect(12, 0, 12, 9), isInk), 0) << "the badge alone is drawn";
    EXPECT_EQ(countPixels(image, QRect(0, 9, 24, 9), isInk), 0);

    // A painter without a device is inactive. The pose still has its badge, so draw has something
    // to paint and cannot finish early just because nothing was loaded.
    QPainter idle;
    resolved.draw(idle, QPointF(0, 0), text);  // no device: must not crash
}

}  // namespace
}  // namespace yipp
