// Qt's own test hook: how much its shared pixmap cache holds.
#define Q_TEST_QPIXMAPCACHE
#include "app/dog/app_icon_updater.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <cstdlib>
#include <string>
#include <vector>

namespace yipp {
namespace {

constexpr int side = 256;

// One fixed format lets whole images be compared directly. QIcon may return a pixmap smaller than
// asked for, so check the size before reading coordinates.
QImage pixels(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Within a few steps of (red, green, blue) and opaque.
::testing::AssertionResult isNear(const QColor& color, int red, int green, int blue) {
    const bool near = std::abs(color.red() - red) <= 4 && std::abs(color.green() - green) <= 4 &&
                      std::abs(color.blue() - blue) <= 4 && color.alpha() == 255;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << color.name(QColor::HexArgb).toStdString();
}

class AppIconUpdaterTest : public ::testing::Test {
protected:
    SkinRegistry skins;
    std::vector<QIcon> applied;
    // Declared after applied, so it is destroyed first and its callback does not outlive the list
    // it appends to.
    AppIconUpdater updater{[this](const QIcon& icon) { applied.push_back(icon); }};
};

TEST_F(AppIconUpdaterTest, SymbolSkinUsesTheShippedIcon) {
    updater.apply(*skins.skin("symbol"));
    ASSERT_EQ(applied.size(), 1u);
    const QIcon shipped(AppIconUpdater::shippedIconPath);
    ASSERT_FALSE(shipped.isNull());
    EXPECT_EQ(pixels(applied[0], 128), pixels(shipped, 128));
}

TEST_F(AppIconUpdaterTest, PixelSkinGetsItsArtOnACreamToOrangePlate) {
    updater.apply(*skins.skin("pixel"));
    ASSERT_EQ(applied.size(), 1u);
    const QImage icon = pixels(applied[0], side);
    ASSERT_EQ(icon.size(), QSize(side, side));

    // The plate starts 25 pixels in, so 25 + 2 = 27 is inside its square outline but still outside
    // the rounded corner. On the right, 256 - 25 - 3 = 228 is the same point mirrored, since 255 -
    // 27 = 228.
    const int plateEdge = 25;  // 0.0977 of the side
    for (QPoint corner : {QPoint(0, 0), QPoint(side - 1, side - 1),
                          QPoint(plateEdge + 2, plateEdge + 2),  // cut off by the rounding
                          QPoint(side - plateEdge - 3, plateEdge + 2)}) {
        EXPECT_EQ(icon.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    }
    // Between the dog's ears and tail the plate shows through, half way down its gradient.
    EXPECT_TRUE(isNear(icon.pixelColor(side / 2, side / 2), 252, 198, 138));
    EXPECT_TRUE(isNear(icon.pixelColor(side / 2, plateEdge + 1), 255, 236, 203)) << "cream top";
    EXPECT_TRUE(isNear(icon.pixelColor(side / 2, side - plateEdge - 2), 250, 160, 73))
        << "orange bottom";

    int ink = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QColor color = icon.pixelColor(x, y);
            // The limit leaves the plate out: even its orange bottom, (250, 160, 73), has a
            // lightness of about (250 + 73) / 2 = 161.
            if (color.alpha() == 255 && color.lightness() < 40) ++ink;
        }
    }
    EXPECT_GT(ink, 1000) << "the napping dog in dark ink, whatever the desktop's palette";
}

TEST_F(AppIconUpdaterTest, OnlyAChangeOfSkinIDDoesWork) {
    SkinRegistry otherRegistry;
    updater.apply(*skins.skin("pixel"));
    updater.apply(*otherRegistry.skin("pixel"));
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(updater.appliedSkinID(), "pixel");

    updater.apply(*skins.skin("symbol"));
    updater.apply(*skins.skin("pixel"));
    EXPECT_EQ(applied.size(), 3u) << "switching back applies again";
}

// The stock icon each skin's icon used to be: Qt's SVG icon, or one made of the same pictures.
QIcon stockIcon(const std::string& skinID, SkinRegistry& skins) {
    if (skinID == "symbol") return QIcon(AppIconUpdater::shippedIconPath);
    QIcon icon;
    for (int edge : AppIconUpdater::composedSizes)
        icon.addPixmap(QPixmap::fromImage(AppIconUpdater::compose(*skins.skin(skinID), edge)));
    return icon;
}

// The icon at `size` points on a screen of `ratio` device pixels per point.
QImage pixels(const QIcon& icon, int size, double ratio) {
    return icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a window, a tray or a dialog asks of the icon: the window icon's sizes, sizes between
// the pictures, a sharp screen and a painted rectangle.
void useEverywhere(const QIcon& icon) {
    for (int size : {16, 24, 32, 64, 100, 128, 300}) (void)icon.pixmap(QSize(size, size));
    (void)icon.pixmap(QSize(64, 64), 2.0);
    QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    icon.paint(&painter, canvas.rect());
}

class AppIconLooks : public ::testing::TestWithParam<std::string> {
protected:
    SkinRegistry skins;
    QIcon applied;
    AppIconUpdater updater{[this](const QIcon& icon) { applied = icon; }};
};

TEST_P(AppIconLooks, LikeTheStockIconAtEverySize) {
    updater.apply(*skins.skin(GetParam()));
    const QIcon stock = stockIcon(GetParam(), skins);
    EXPECT_EQ(applied.availableSizes(), stock.availableSizes()) << "the window icon's sizes";
    for (int size : {16, 22, 24, 32, 48, 64, 100, 128, 256, 300})
        EXPECT_EQ(pixels(applied, size, 1.0), pixels(stock, size, 1.0)) << size;
    EXPECT_EQ(pixels(applied, 64, 2.0), pixels(stock, 64, 2.0)) << "on a sharp screen";
    EXPECT_EQ(applied.pixmap(QSize(32, 32), QIcon::Disabled).toImage(),
              stock.pixmap(QSize(32, 32), QIcon::Disabled).toImage());
}

// Anything in Qt's pixmap cache arms its flush timer, which wakes the idle program once more
// half a minute later.
TEST_P(AppIconLooks, LeavesQtsPixmapCacheEmpty) {
    QPixmapCache::clear();
    updater.apply(*skins.skin(GetParam()));
    useEverywhere(applied);
    EXPECT_EQ(QPixmapCache::totalUsed(), 0);

    useEverywhere(stockIcon(GetParam(), skins));
    EXPECT_GT(QPixmapCache::totalUsed(), 0) << "the stock icon would have filled it";
    QPixmapCache::clear();
}

INSTANTIATE_TEST_SUITE_P(Skins, AppIconLooks, ::testing::Values("symbol", "pixel"));

TEST(AppIconUpdaterDefault, SetsTheWindowIconOfTheApplication) {
    SkinRegistry skins;
    AppIconUpdater updater;
    updater.apply(*skins.skin("pixel"));
    const QImage icon = pixels(QGuiApplication::windowIcon(), 64);
    // At 64 pixels the plate edge is at about 0.0977 * 64 = 6, so row 8 is already on the plate.
    EXPECT_EQ(icon.pixelColor(32, 8).alpha(), 255) << "the plate";
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
}

}  // namespace
}  // namespace yipp
