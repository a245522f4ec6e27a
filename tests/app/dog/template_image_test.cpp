/*
 * Checks that templateImage paints a mask's ink in one colour and lays a halo of another around
 * it, without filling a hole the ink encloses. ringMask gathers the shapes that matter in one
 * picture, a solid ring, its enclosed pixel and a half-transparent speck, and the first test
 * probes single pixels of the result. The second test covers masks with nothing to draw.
 */
#include "app/dog/template_image.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

// The two colours lie far apart in each channel, red 20 against 240, so a blend can be told from
// either of them.
const QColor text(20, 30, 40);
const QColor base(240, 230, 220);

// A 9 x 9 mask with a one-pixel ring around a single clear pixel at (4, 4).
QImage ringMask() {
    QImage mask(9, 9, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = 3; y <= 5; ++y) {
        for (int x = 3; x <= 5; ++x) {
            if (x != 4 || y != 4) mask.setPixelColor(x, y, QColor(0, 0, 0));
        }
    }
    mask.setPixelColor(7, 7, QColor(0, 0, 0, 100));  // a faint, anti-aliased speck
    // A ratio other than 1 shows that the result takes it over. QImage::size() counts device
    // pixels, so it stays 9 x 9.
    mask.setDevicePixelRatio(2);
    return mask;
}

TEST(TemplateImage, InkInTextColourWithAHaloOutsideOnly) {
    const QImage image = templateImage(ringMask(), text, base);
    ASSERT_EQ(image.size(), QSize(9, 9));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    struct Probe {
        const char* name;
        QPoint at;
        QColor expected;
    };
    const Probe probes[] = {
        {"ring", {3, 3}, text},
        {"ring", {5, 4}, text},
        {"halo beside", {2, 4}, base},
        {"halo on the diagonal", {6, 6}, base},
        {"far away stays clear", {0, 0}, Qt::transparent},
        {"enclosed hole stays clear", {4, 4}, Qt::transparent},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const QColor got = image.pixelColor(p.at);
        EXPECT_EQ(got.alpha(), p.expected.alpha());
        // A clear pixel's colour means nothing, so RGB counts only where full opacity is expected.
        if (p.expected.alpha() == 255) {
            EXPECT_EQ(got.rgb(), p.expected.rgb());
        }
    }
    // A faint speck keeps a faint halo: text over base, more opaque than the speck alone.
    const QColor blended = image.pixelColor(7, 7);
    // If the halo under the speck had alpha 100 too, text over base would give alpha 100 + 100 *
    // 155 / 255, about 161, and red about 103, inside both ranges.
    EXPECT_GT(blended.alpha(), 100);
    EXPECT_LT(blended.alpha(), 255);
    EXPECT_GT(blended.red(), text.red());
    EXPECT_LT(blended.red(), base.red());
}

TEST(TemplateImage, EmptyMaskStaysEmpty) {
    QImage mask(4, 3, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    const QImage image = templateImage(mask, text, base);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image.pixelColor(x, y).alpha(), 0);
    }
    EXPECT_TRUE(templateImage(QImage(), text, base).isNull());
}

}  // namespace
}  // namespace yipp
