#include "app/dog/skin_registry.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace yipp {
namespace {

TEST(SkinRegistry, FindsSkinsByExactIdAndFallsBackToClassic) {
    const SkinRegistry registry;
    struct Case {
        const char* id;
        std::size_t expected;  // position in all()
    };
    const Case cases[] = {
        {"pixel", 1}, {"symbol", 0}, {"Pixel", 0},  {"PIXEL", 0},
        {"", 0},      {"poodle", 0}, {"pixel ", 0}, {"symbolpixel", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(registry.skin(c.id), registry.all().at(c.expected));
    }
    EXPECT_EQ(registry.skin("nonsense")->displayName(), "Classic");
    EXPECT_EQ(registry.skin(SkinRegistry::defaultID)->id(), "symbol");
}

TEST(SkinRegistry, ListsBothSkinsInPickerOrder) {
    SkinRegistry registry;
    struct Row {
        std::string_view id;
        std::string_view displayName;
        bool isPixelArt;
        std::size_t extraBarkLines;
        QSizeF frame;     // points
        QSizeF portrait;  // points
    };
    const Row rows[] = {
        {"symbol", "Classic", false, 0, QSizeF(24, 18), QSizeF(72, 54)},
        {"pixel", "Pixel pup", true, 2, QSizeF(27, 18), QSizeF(72, 48)},
    };
    ASSERT_EQ(registry.all().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        Skin& skin = *registry.all()[i];
        SCOPED_TRACE(std::string(row.id));
        EXPECT_EQ(skin.id(), row.id);
        EXPECT_EQ(skin.displayName(), row.displayName);
        EXPECT_EQ(skin.isPixelArt(), row.isPixelArt);
        EXPECT_EQ(skin.barkSoundName(), "bark-pixel");
        EXPECT_EQ(skin.extraBarkLines().size(), row.extraBarkLines);
        for (DogMood mood : allDogMoods) {
            SCOPED_TRACE(std::string(toString(mood)));
            ASSERT_FALSE(skin.frames(mood).empty());
            for (const SkinImage& frame : skin.frames(mood)) EXPECT_EQ(frame.size(), row.frame);
            EXPECT_EQ(skin.portrait(mood).size(), row.portrait);
            EXPECT_FALSE(skin.portrait(mood).isTemplate);
        }
        EXPECT_EQ(&skin.iconArt(), &skin.portrait(DogMood::napping));
    }
}

TEST(Skin, DisplaySizeKeepsProportionsAndEnlargesPixelArtOnlyByWholeFactors) {
    SkinRegistry registry;
    const Skin& pixel = *registry.skin("pixel");
    const Skin& symbol = *registry.skin("symbol");
    struct Case {
        const char* name;
        const Skin& skin;
        QSizeF image;
        QSizeF box;
        QSizeF expected;
    };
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
            EXPECT_EQ(first.front().pixels.cacheKey(),
                      skin->frames(mood).front().pixels.cacheKey());
            EXPECT_EQ(&skin->portrait(mood), &skin->portrait(mood));
        }
    }
}

TEST(SkinImage, IconsOfTemplatePicturesAreMasks) {
    SkinRegistry registry;
    Skin& skin = *registry.skin("symbol");
    EXPECT_TRUE(makeIcon(skin.frames(DogMood::napping).front()).isMask());
    EXPECT_FALSE(makeIcon(skin.frames(DogMood::barking).front()).isMask());
}

}  // namespace
}  // namespace yipp
