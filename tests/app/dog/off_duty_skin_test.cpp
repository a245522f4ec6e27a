/*
 * Checks the skin that stands in for another one while the dog is off duty, and how it picks the
 * colour of its sign. The first test wraps each registered skin and measures opacity in two
 * quarters of each tray size; the second feeds small painted images to inkOf.
 */
#include "app/dog/off_duty_skin.hpp"

#include <gtest/gtest.h>

#include "app/dog/skin_registry.hpp"

namespace yipp {
namespace {

// The area must lie inside the image. QRect's right and bottom are the last pixels within it,
// hence <=. An empty area or a fully transparent one gives 0.
int highestAlpha(const QImage& image, const QRect& area) {
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    int highest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            highest = std::max(highest, qAlpha(plain.pixel(x, y)));
    }
    return highest;
}

TEST(OffDutySkin, EveryMoodHoldsOneFadedNapWithAPauseSignOnEverySkin) {
    SkinRegistry skins;
    for (const std::shared_ptr<Skin>& inner : skins.all()) {
        OffDutySkin offDuty(inner);
        EXPECT_NE(offDuty.id(), inner->id()) << "the animator starts afresh on the switch";
        const SkinImage& nap = inner->frames(DogMood::napping).front();
        for (DogMood mood : allDogMoods) {
            ASSERT_EQ(offDuty.frames(mood).size(), 1u) << inner->id() << " " << toString(mood);
            EXPECT_EQ(offDuty.frames(mood).front(), offDuty.frames(DogMood::napping).front());
        }
        const SkinImage& look = offDuty.frames(DogMood::napping).front();
        EXPECT_NE(look, nap);
        EXPECT_EQ(look.isTemplate, nap.isTemplate);
        ASSERT_EQ(look.traySizes.size(), nap.traySizes.size());
        for (const QImage& size : look.traySizes) {
            // At side 22 the quarters are 11 pixels wide: the dog's covers rows 11 to 21, the
            // sign's rows 0 to 10. The limit of 103 out of 255 is about 40 percent opacity.
            const int side = size.width();
            // The dog, bottom left, is faded; the sign, top right, is drawn in full.
            EXPECT_LE(highestAlpha(size, QRect(0, side / 2, side / 2, side / 2)), 103)
                << inner->id() << " at " << side;
            EXPECT_EQ(highestAlpha(size, QRect(side / 2, 0, side / 2, side / 2)), 255)
                << inner->id() << " at " << side;
        }
    }
}

TEST(OffDutySkin, TheSignTakesTheColourMostOfThePictureHas) {
    struct Case {
        std::vector<std::pair<QRect, QColor>> fills;
        std::optional<QColor> ink;
    };
    // In the third case blue covers 40 of 100 red pixels and red wins with 60. In the fourth, nine
    // opaque white pixels beat 91 half-transparent ones. The last has 16 opaque pixels yet no ink,
    // so the count alone does not decide.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{QRect(0, 0, 10, 10), Qt::red}}, QColor(Qt::red)},
        {{{QRect(0, 0, 10, 10), Qt::red}, {QRect(0, 0, 10, 4), Qt::blue}}, QColor(Qt::red)},
        {{{QRect(0, 0, 10, 10), QColor(0, 0, 0, 128)}, {QRect(2, 2, 3, 3), Qt::white}},
         QColor(Qt::white)},
        // A thin rim of halo round a smaller block of ink: the ink wins.
        {{{QRect(2, 2, 8, 8), Qt::white}, {QRect(3, 3, 6, 6), Qt::black}}, QColor(Qt::black)},
        {{{QRect(0, 0, 16, 1), Qt::red}}, std::nullopt},
    };
    for (const Case& c : cases) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Fills go on in order, and setPixelColor replaces a pixel instead of blending, so a later
        // fill takes pixels away from an earlier one.
        for (const auto& [area, colour] : c.fills) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) image.setPixelColor(x, y, colour);
            }
        }
        EXPECT_EQ(OffDutySkin::inkOf(image), c.ink) << c.fills.size() << " fills";
    }
}

}  // namespace
}  // namespace yipp
