// Draws every mood of every skin into one picture, contact_sheet_dog.png in the working
// directory, for a person to look at: tray frames on a light and a dark panel, enlarged four
// times, the same at a device pixel ratio of 1, and the portraits under both palettes, one
// sheet pixel per device pixel.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QPainter>
#include <string>

#include "app/dog/skin_registry.hpp"

namespace yipp {
namespace {

// Device pixels per point for the light and dark palettes; lightAt1x overrides it with 1.
constexpr double ratio = 2;
constexpr int zoom = 4;  // tray frames are enlarged for the eye: 2 sheet pixels per device pixel
constexpr int labelWidth = 150;
// Includes a gap of 10 between panels. Two pixel skin frames of 27 points need 5 + 108 + 12 + 108
// = 233 of the 300 left.
constexpr int cellWidth = 310;
constexpr int rowHeight = 130;
constexpr int headerHeight = 40;

const DogPalette light{
    .text = QColor(0, 0, 0), .base = QColor(255, 255, 255), .devicePixelRatio = ratio};
// Same colours as light, so a difference between the two rows comes from the density alone.
const DogPalette lightAt1x{
    .text = QColor(0, 0, 0), .base = QColor(255, 255, 255), .devicePixelRatio = 1};
const DogPalette dark{
    .text = QColor(238, 238, 238), .base = QColor(32, 32, 32), .devicePixelRatio = ratio};
const QColor lightPanel(214, 214, 214);
const QColor darkPanel(48, 48, 48);

void drawFrames(QPainter& painter, Skin& skin, DogMood mood, QPoint corner, const QColor& panel) {
    painter.fillRect(QRect(corner, QSize(cellWidth - 10, rowHeight - 10)), panel);
    int x = corner.x() + 5;
    for (const SkinImage& frame : skin.frames(mood)) {
        // The frame's size is in points, so a frame takes the same room at either density. At a
        // ratio of 1 each device pixel simply becomes 4 sheet pixels wide instead of 2.
        const QSizeF size = frame.size() * zoom;
        painter.drawImage(QRectF(QPointF(x, corner.y() + 5), size), frame.pixels);
        x += static_cast<int>(size.width()) + 12;
    }
}

void drawPortraits(QPainter& painter, Skin& lightSkin, Skin& darkSkin, DogMood mood,
                   QPoint corner) {
    // Each half is (310 - 10) / 2 = 150 wide. A pixel skin portrait of 144 pixels, placed 5 in,
    // ends at 149 and just fits.
    const QSize half((cellWidth - 10) / 2, rowHeight - 10);
    painter.fillRect(QRect(corner, half), Qt::white);
    painter.fillRect(QRect(corner + QPoint(half.width(), 0), half), darkPanel);
    const QImage& onLight = lightSkin.portrait(mood).pixels;
    const QImage& onDark = darkSkin.portrait(mood).pixels;
    // QImage::size counts device pixels, so this target rectangle gives one sheet pixel to each.
    // Drawing at a bare point would apply the image's device pixel ratio and halve it.
    painter.drawImage(QRectF(corner + QPoint(5, 5), onLight.size()), onLight);
    painter.drawImage(QRectF(corner + QPoint(half.width() + 5, 5), onDark.size()), onDark);
}

// Checks only that the sheet can be saved; how the skins look is left to the person viewing it.
// The sheet grows with the number of skins and moods, so new ones need no change here.
TEST(DogContactSheet, DrawsEveryMoodOfEverySkin) {
    SkinRegistry lightSkins(light);
    SkinRegistry darkSkins(dark);
    SkinRegistry lowDensitySkins(lightAt1x);
    const int rowsPerSkin = 4;
    const int skins = static_cast<int>(lightSkins.all().size());
    // Six moods give a width of 150 + 6 * 310 = 2010, and two skins a height of 40 + 2 * 4 * 130 =
    // 1080.
    QImage sheet(labelWidth + cellWidth * static_cast<int>(allDogMoods.size()),
                 headerHeight + skins * rowsPerSkin * rowHeight, QImage::Format_ARGB32);
    sheet.fill(QColor(250, 248, 240));
    QPainter painter(&sheet);
    painter.setFont(QFont("DejaVu Sans", 11));
    for (std::size_t m = 0; m < allDogMoods.size(); ++m) {
        painter.drawText(labelWidth + cellWidth * static_cast<int>(m) + 5, 26,
                         QString::fromUtf8(toString(allDogMoods[m]).data()));
    }
    for (int s = 0; s < skins; ++s) {
        // One index serves all three registries, which relies on them listing their skins in the
        // same order.
        Skin& lightSkin = *lightSkins.all()[static_cast<std::size_t>(s)];
        Skin& darkSkin = *darkSkins.all()[static_cast<std::size_t>(s)];
        Skin& lowDensitySkin = *lowDensitySkins.all()[static_cast<std::size_t>(s)];
        // Each skin fills four rows in the order light, dark, 1x and portraits; the second skin
        // starts at 40 + 520 = 560.
        const int top = headerHeight + s * rowsPerSkin * rowHeight;
        const QString name = QString::fromUtf8(lightSkin.displayName().data(),
                                               static_cast<int>(lightSkin.displayName().size()));
        painter.drawText(5, top + 30, name + " tray");
        painter.drawText(5, top + 50, "light panel");
        painter.drawText(5, top + rowHeight + 50, "dark panel");
        painter.drawText(5, top + 2 * rowHeight + 50, "1x, light panel");
        painter.drawText(5, top + 3 * rowHeight + 30, name);
        painter.drawText(5, top + 3 * rowHeight + 50, "portraits");
        for (std::size_t m = 0; m < allDogMoods.size(); ++m) {
            const int x = labelWidth + cellWidth * static_cast<int>(m);
            drawFrames(painter, lightSkin, allDogMoods[m], QPoint(x, top), lightPanel);
            drawFrames(painter, darkSkin, allDogMoods[m], QPoint(x, top + rowHeight), darkPanel);
            drawFrames(painter, lowDensitySkin, allDogMoods[m], QPoint(x, top + 2 * rowHeight),
                       lightPanel);
            drawPortraits(painter, lightSkin, darkSkin, allDogMoods[m],
                          QPoint(x, top + 3 * rowHeight));
        }
    }
    // Finish painting before the image is written out.
    painter.end();
    const QString path = QDir::current().filePath("contact_sheet_dog.png");
    ASSERT_TRUE(sheet.save(path));
    // Puts the file's path into the test report, so the picture can be found from there.
    RecordProperty("contact_sheet", path.toStdString());
}

}  // namespace
}  // namespace yipp
