/*
 * Turns character grids into pictures and caches them by mood. Tray frames and portraits both go
 * through render, which paints cells as solid rectangles. A tray frame holds one picture at the
 * screen's density plus one per entry in traySides, and template frames are then recoloured with
 * the palette's tray ink and halo. The caches are never cleared, so a new palette needs a new
 * skin.
 */
#include "app/dog/pixel_skin.hpp"

#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/dog/template_image.hpp"

namespace yipp {
namespace {

constexpr double framePixel = 1.5;     // points per cell in the tray: 27 x 18 points
constexpr double portraitPixel = 4.0;  // points per cell in a portrait: 72 x 48 points

// Red and pink keep their hue even in a template; the eye falls to the default and stays a hole.
std::optional<QColor> cellColor(char cell, bool isTemplate, const QColor& ink) {
    switch (cell) {
        case '#':
            return isTemplate ? QColor(0, 0, 0) : ink;
        case 'r':
            return SystemColors::red();
        case 'p':
            return SystemColors::pink();
        default:
            return std::nullopt;
    }
}

// Device pixel where the edge before cell `index` falls.
int edge(std::size_t index, double devicePixelsPerCell) {
    // Neighbouring cells share a rounded edge, so no gap or overlap appears. At 1.5 pixels per
    // cell the edges fall at 0, 2, 3, 5: cells alternate between two pixels and one.
    return static_cast<int>(std::lround(static_cast<double>(index) * devicePixelsPerCell));
}

}  // namespace

QImage PixelSkin::render(const PixelGrid& grid, double pixel, bool isTemplate, const QColor& ink,
                         double devicePixelRatio) {
    const double perCell = pixel * devicePixelRatio;
    QImage image(edge(PixelArt::columns, perCell), edge(PixelArt::rows, perCell),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (std::size_t j = 0; j < PixelArt::rows; ++j) {
        for (std::size_t i = 0; i < PixelArt::columns && i < grid[j].size(); ++i) {
            const std::optional<QColor> color = cellColor(grid[j][i], isTemplate, ink);
            if (!color) continue;
            // A QRect built from two points includes the second, hence the - 1.
            const QRect cell(QPoint(edge(i, perCell), edge(j, perCell)),
                             QPoint(edge(i + 1, perCell) - 1, edge(j + 1, perCell) - 1));
            painter.fillRect(cell, *color);
        }
    }
    painter.end();
    // Set only after painting, so that the cell rectangles above are in device pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QImage PixelSkin::drawnForTray(const PixelGrid& grid, int side, bool isTemplate,
                               const QColor& ink) {
    const int columns = static_cast<int>(PixelArt::columns);
    // A pixel of halo on each side, unless the pup would then lose more columns than it must.
    const int room = side - 2 >= columns ? side - 2 : side;
    // Side 48 leaves room 46 and 2-pixel cells: art 36 by 24, placed at (6, 12). Side 16 keeps
    // room 16, and the 18 by 12 art shrinks to 16 by 10.
    const int cell = std::max(1, room / columns);
    const QImage art = render(grid, cell, isTemplate, ink, 1);
    const QSize fitted =
        art.width() <= room ? art.size() : art.size().scaled(room, room, Qt::KeepAspectRatio);
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPoint corner((side - fitted.width()) / 2, (side - fitted.height()) / 2);
    painter.drawImage(QRect(corner, fitted), art);
    return canvas;
}

SkinImage PixelSkin::trayFrame(const PixelGrid& grid, DogMood mood) const {
    const bool isTemplate = mood != DogMood::barking;
    const TrayInk tray = palette_.trayInk();
    auto finish = [&](QImage image) {
        return isTemplate ? templateImage(image, tray.ink, tray.halo) : image;
    };
    SkinImage frame{
        finish(render(grid, framePixel, isTemplate, inkFor(mood), palette_.devicePixelRatio)),
        isTemplate};
    // TrayIconEngine takes the last size that fits, so traySides must run from small to large.
    for (int side : traySides)
        frame.traySizes.push_back(finish(drawnForTray(grid, side, isTemplate, inkFor(mood))));
    return frame;
}

const std::vector<SkinImage>& PixelSkin::frames(DogMood mood) {
    return frameCache_.value(mood, [&] {
        std::vector<SkinImage> list;
        for (const PixelGrid& grid : PixelArt::frames(mood)) list.push_back(trayFrame(grid, mood));
        return list;
    });
}

const SkinImage& PixelSkin::portrait(DogMood mood) {
    return portraitCache_.value(mood, [&] {
        // Copies the grid, since the vector it comes from is gone after this statement.
        const PixelGrid grid = PixelArt::frames(mood).front();
        return SkinImage{
            render(grid, portraitPixel, false, inkFor(mood), palette_.devicePixelRatio), false};
    });
}

std::vector<std::string> PixelSkin::extraBarkLines() const {
    return {"{app} TOOK {value}. GAME OVER?", "WARNING: {app} AT {value}."};
}

QColor PixelSkin::inkFor(DogMood mood) const {
    return mood == DogMood::barking ? SystemColors::red() : palette_.text;
}

}  // namespace yipp
