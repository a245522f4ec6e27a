/*
 * Builds tray icons from skin pictures with makeIcon and checks what comes out. A frame with
 * drawings for the tray sizes must offer exactly those sizes and be painted without scaling, while
 * a picture without them keeps its own pixmap and its mask flag. frameWithDrawnSizes gives each
 * drawing a colour worked out from its side, and painted puts an icon on a transparent canvas. A
 * single pixel then tells which drawing was chosen and where it landed.
 */
#include "app/dog/skin_image.hpp"

#include <gtest/gtest.h>

#include <QPainter>

namespace yipp {
namespace {

// A tray frame whose drawing for each side is filled with a colour of its own, so a picture
// shows which drawing it came from.
SkinImage frameWithDrawnSizes() {
    SkinImage frame{QImage(27, 18, QImage::Format_ARGB32_Premultiplied), false};
    // Black cannot pass for a drawing: red and blue of a drawing add up to 255, so finding black
    // would mean the 27x18 picture was used instead.
    frame.pixels.fill(Qt::black);
    for (int side : traySides) {
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(QColor(side, 0, 255 - side));
        frame.traySizes.push_back(drawn);
    }
    return frame;
}

QImage painted(const QIcon& icon, QSize slot) {
    QImage image(slot, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), slot));
    return image;
}

TEST(TrayIcon, OffersEveryDrawnSizeAndScalesNone) {
    const QIcon icon = makeIcon(frameWithDrawnSizes());
    QList<QSize> expected;
    for (int side : traySides) expected.append(QSize(side, side));
    EXPECT_EQ(icon.availableSizes(), expected) << "what a StatusNotifierItem host is sent";
    for (int side : traySides) {
        SCOPED_TRACE(side);
        const QImage pixmap = icon.pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(pixmap.size(), QSize(side, side));
        EXPECT_EQ(pixmap.pixelColor(0, 0), QColor(side, 0, 255 - side));
        EXPECT_EQ(pixmap.pixelColor(side - 1, side - 1), QColor(side, 0, 255 - side));
    }
}

TEST(TrayIcon, ASlotBetweenSizesGetsTheLargestThatFitsCentred) {
    const struct {
        QSize slot;
        // The smaller side of the slot decides: 40x30 has room for 30 and gets 24. A 12x12 slot is
        // smaller than any drawing listed here and still gets the 16 one.
        int drawn;
    } cases[] = {{{22, 26}, 22}, {{25, 25}, 24}, {{40, 30}, 24}, {{64, 64}, 48}, {{12, 12}, 16}};
    for (const auto& [slot, drawn] : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(slot.width()).arg(slot.height()).toStdString());
        const QImage image = painted(makeIcon(frameWithDrawnSizes()), slot);
        const QPoint centre(slot.width() / 2, slot.height() / 2);
        EXPECT_EQ(image.pixelColor(centre), QColor(drawn, 0, 255 - drawn));
        // A 24 pixel drawing in a 40 wide slot starts at (40 - 24) / 2 = 8, so pixel 7 is clear
        // and pixel 8 opaque. Slots with no whole pixel to spare, such as 25 for 24, give 0 or
        // less and have no margin to test.
        if (const int left = (slot.width() - drawn) / 2; left > 0) {
            EXPECT_EQ(image.pixelColor(left - 1, centre.y()).alpha(), 0);
            EXPECT_EQ(image.pixelColor(left, centre.y()).alpha(), 255) << "whole pixels only";
        }
    }
}

TEST(TrayIcon, OtherPicturesAndTemplatesKeepTheirPixmapAndMask) {
    SkinImage portrait{QImage(72, 48, QImage::Format_ARGB32_Premultiplied), true};
    portrait.pixels.fill(Qt::black);
    const QIcon icon = makeIcon(portrait);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(72, 48)});
    EXPECT_TRUE(icon.isMask());
    EXPECT_FALSE(makeIcon(frameWithDrawnSizes()).isMask());
}

}  // namespace
}  // namespace yipp
