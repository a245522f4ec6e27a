/*
 * Checks the registry that hands out skins by id, and the rules its skins share. Lookup is exact
 * and falls back to the default skin, and setTrayInk replaces the skins with ones drawn in other
 * tray colours. The rest covers what callers of a skin rely on: equal frame sizes, larger
 * portraits, scaling rules, frame times per mood, and pictures that are drawn once and then
 * reused. Many checks compare addresses or pointers, because being the same object is the point
 * there, not looking alike.
 */
#include "app/dog/skin_registry.hpp"

#include <gtest/gtest.h>

#include <QSet>
#include <cctype>
#include <set>
#include <string>

namespace yipp {
namespace {

TEST(SkinRegistry, FindsSkinsByExactIdAndFallsBackToTheDefault) {
    const SkinRegistry registry;
    const std::shared_ptr<Skin> fallback = registry.skin(SkinRegistry::defaultID);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->id(), SkinRegistry::defaultID);
    for (const auto& skin : registry.all()) {
        const std::string id(skin->id());
        SCOPED_TRACE(id);
        EXPECT_EQ(registry.skin(id), skin);
        std::string shouted = id;
        for (char& letter : shouted) letter = static_cast<char>(std::toupper(letter));
        // Near misses of a real id: other case, a space after or before, and the id doubled. They
        // must all give the default, so lookup neither trims nor ignores case. An id without
        // lower-case letters would break this, since its upper-case form would be the id itself.
        for (const std::string& near : {shouted, id + " ", " " + id, id + id})
            EXPECT_EQ(registry.skin(near), fallback) << near;
    }
    for (const char* unknown : {"", "poodle"}) EXPECT_EQ(registry.skin(unknown), fallback);
}

TEST(SkinRegistry, EverySkinDrawsEveryMoodInOneFrameSizeWithALargerPortrait) {
    const SkinRegistry registry;
    std::set<std::string> ids;
    std::set<std::string> names;
    for (const auto& skin : registry.all()) {
        SCOPED_TRACE(std::string(skin->id()));
        // insert reports false in second when the value was already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(ids.insert(std::string(skin->id())).second) << "ids are unique";
        EXPECT_TRUE(names.insert(std::string(skin->displayName())).second) << "names too";
        EXPECT_FALSE(skin->barkSoundName().empty());
        // The first napping frame sets the size that the frames of the other moods are held to, so
        // an animation or a change of mood never changes the size of the icon.
        const QSizeF frameSize = skin->frames(DogMood::napping).front().size();
        for (DogMood mood : allDogMoods) {
            SCOPED_TRACE(std::string(toString(mood)));
            ASSERT_FALSE(skin->frames(mood).empty());
            for (const SkinImage& frame : skin->frames(mood)) EXPECT_EQ(frame.size(), frameSize);
            const QSizeF portrait = skin->portrait(mood).size();
            EXPECT_GT(portrait.width(), frameSize.width());
            EXPECT_GT(portrait.height(), frameSize.height());
            EXPECT_FALSE(skin->portrait(mood).isTemplate) << "portraits keep their colours";
        }
        // The addresses are compared: the icon art has to be the napping portrait itself and not
        // an equal copy.
        EXPECT_EQ(&skin->iconArt(), &skin->portrait(DogMood::napping));
    }
}

// Opaque colours in an image, without alpha.
QSet<QRgb> opaqueColours(const QImage& image) {
    QSet<QRgb> found;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Soft edges have an alpha below 255 and are left out, because their blended shades
            // would match none of the colours the tests look for.
            if (qAlpha(plain.pixel(x, y)) == 255) found.insert(plain.pixel(x, y));
        }
    }
    return found;
}

TEST(SkinRegistry, TrayInkRedrawsTheTrayFramesAndLeavesPortraitsAndTheBark) {
    SkinRegistry registry;  // black text on white
    const QRgb black = qRgb(0, 0, 0);
    // Ink and halo are shades that differ from black and from the red of the bark, so finding one
    // of them in a picture shows where it came from.
    const TrayInk light{QColor(240, 240, 240), QColor(20, 20, 20)};
    // Holding this pointer keeps the old skin alive, so a new skin cannot land at the same address
    // and look unchanged below.
    const std::shared_ptr<Skin> before = registry.skin("pixel");
    registry.setTrayInk(light);
    EXPECT_NE(registry.skin("pixel"), before) << "drawn afresh";
    for (const auto& skin : registry.all()) {
        SCOPED_TRACE(std::string(skin->id()));
        // The drawings for the separate tray sizes are checked one by one, since a single size
        // left in the old ink would show only on trays that ask for that size.
        for (const QImage& frame : skin->frames(DogMood::napping).front().traySizes) {
            const QSet<QRgb> colours = opaqueColours(frame);
            EXPECT_TRUE(colours.contains(light.ink.rgb()));
            EXPECT_TRUE(colours.contains(light.halo.rgb()));
            EXPECT_FALSE(colours.contains(black));
        }
        const QSet<QRgb> portrait = opaqueColours(skin->portrait(DogMood::napping).pixels);
        EXPECT_FALSE(portrait.contains(light.ink.rgb()))
            << "the window's dog keeps the text colour";
        const QSet<QRgb> bark = opaqueColours(skin->frames(DogMood::barking).front().traySizes[0]);
        EXPECT_TRUE(bark.contains(SystemColors::red().rgb())) << "the bark stays red";
    }
    // An empty value takes the override away, and the frames have to be drawn again for black to
    // return.
    registry.setTrayInk(std::nullopt);
    EXPECT_TRUE(opaqueColours(registry.skin("pixel")->frames(DogMood::napping).front().traySizes[0])
                    .contains(black))
        << "back to the palette's text";
}

TEST(Skin, DisplaySizeKeepsProportionsAndEnlargesPixelArtOnlyByWholeFactors) {
    SkinRegistry registry;
    // These references outlive the temporary pointers because the registry keeps the skins.
    // Calling setTrayInk in this test would replace the skins and leave the references dangling.
    const Skin& pixel = *registry.skin("pixel");
    const Skin& symbol = *registry.skin("symbol");
    struct Case {
        const char* name;
        const Skin& skin;
        QSizeF image;
        QSizeF box;
        QSizeF expected;
    };
    // The scale is the smaller of the two ratios. For 18x12 in 64x48 they are 3.56 and 4, so
    // smooth art grows 3.56 times to 64x42.67 while pixel art drops to 3 and becomes 54x36. Below
    // 1 there is no rounding, as it would give 0: 72x48 in 56x40 is scaled by 0.78 to 56x37.33. A
    // picture with no width has no ratio and must come out as 0x0.
    const Case cases[] = {
        {"pixel portrait shrunk, not rounded", pixel, {72, 48}, {56, 40}, {56, 37.333333}},
        {"pixel art rounded down to 3x", pixel, {18, 12}, {64, 48}, {54, 36}},
        {"smooth art keeps the exact scale", symbol, {18, 12}, {64, 48}, {64, 42.666667}},
        {"exact whole factor", pixel, {27, 18}, {54, 36}, {54, 36}},
        {"pixel art at exactly 1x", pixel, {72, 48}, {80, 48}, {72, 48}},
        {"empty picture shows nothing", symbol, {0, 18}, {64, 48}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF size = c.skin.displaySize(c.image, c.box);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-5);
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-5);
    }
}

TEST(Skin, FrameDurationsFollowTheMoodInEverySkin) {
    const SkinRegistry registry;
    // Seconds per frame, written out by hand instead of looping over allDogMoods, so a new mood
    // needs a row of its own here.
    const std::pair<DogMood, double> table[] = {
        {DogMood::napping, 1.2},  {DogMood::sniffing, 0.6}, {DogMood::growling, 0.6},
        {DogMood::barking, 0.25}, {DogMood::sulking, 0.6},  {DogMood::proud, 0.3},
    };
    for (const auto& skin : registry.all()) {
        for (const auto& [mood, seconds] : table) {
            EXPECT_DOUBLE_EQ(skin->frameDuration(mood), seconds)
                << skin->id() << " " << toString(mood);
        }
    }
}

TEST(Skin, DrawsEachMoodOnceAndHandsBackTheSamePictures) {
    const SkinRegistry registry;
    for (const auto& skin : registry.all()) {
        for (DogMood mood : allDogMoods) {
            const std::vector<SkinImage>& first = skin->frames(mood);
            EXPECT_EQ(&first, &skin->frames(mood)) << skin->id() << " " << toString(mood);
            // The address alone would not notice a picture redrawn in place. The cache key of a
            // QImage changes when its pixels are altered, so equal keys show that nothing was
            // painted again.
            EXPECT_EQ(first.front().pixels.cacheKey(),
                      skin->frames(mood).front().pixels.cacheKey());
            EXPECT_EQ(&skin->portrait(mood), &skin->portrait(mood));
        }
    }
}

TEST(SkinImage, IconsOfTemplatePicturesAreMasks) {
    // The symbol skin has both kinds at hand: its napping frame is a template, while its barking
    // frame has a colour of its own.
    SkinRegistry registry;
    Skin& skin = *registry.skin("symbol");
    EXPECT_TRUE(makeIcon(skin.frames(DogMood::napping).front()).isMask());
    EXPECT_FALSE(makeIcon(skin.frames(DogMood::barking).front()).isMask());
}

}  // namespace
}  // namespace yipp
