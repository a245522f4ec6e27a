/*
 * Draws the symbol dog as tray frames and portraits. For a mood, frames renders each pose once at
 * the palette's device pixel ratio and once for each square tray size, where pixel badges replace
 * glyph badges if there is one for the pose. Poses without fixed colours also pass through
 * templateImage. Frames and portraits are kept in separate caches by mood.
 */
#include "app/dog/symbol_skin.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/dog/pixel_badges.hpp"
#include "app/dog/template_image.hpp"

namespace yipp {
namespace {

constexpr double frameZoom = 1;     // 24 x 18 points in the tray
constexpr double portraitZoom = 3;  // 72 x 54 points

// Cells of `badge` in `color`, `cell` pixels each, with the top-left corner at `corner`.
void drawBadge(QPainter& painter, const PixelBadge& badge, int cell, QPoint corner,
               const QColor& color) {
    for (std::size_t row = 0; row < badge.size(); ++row) {
        for (std::size_t column = 0; column < badge[row].size(); ++column) {
            if (badge[row][column] != '#') continue;
            painter.fillRect(corner.x() + static_cast<int>(column) * cell,
                             corner.y() + static_cast<int>(row) * cell, cell, cell, color);
        }
    }
}

// Rows may differ in length; the widest one sets the width used to align the badge on the right.
int badgeWidth(const PixelBadge& badge) {
    std::size_t widest = 0;
    for (std::string_view row : badge) widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

}  // namespace

QImage SymbolSkin::drawnForTray(const SymbolDog::Pose& pose, int side, const QColor& ink) {
    const bool smallBadge = pose.badgePointSize < SymbolDog::standardBadgePointSize;
    const std::optional<PixelBadge> badge =
        pose.badge ? pixelBadge(*pose.badge, smallBadge) : std::nullopt;
    SymbolDog::Pose dogOnly = pose;
    if (badge) dogOnly.badge.reset();  // a badge without a drawn stand-in keeps its glyph

    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // The canvas keeps a pixel ratio of 1, so points are pixels here: side 22 gives a zoom of 20 /
    // 24, about 0.83.
    const double zoom = (side - 2.0) / SymbolDog::width;  // a pixel of halo on each side
    // Rests the box on the bottom, one pixel up: at side 22 it is 15 high and starts at y 6,
    // ending at 21.
    const QPointF origin(1, side - 1 - SymbolDog::height * zoom);
    SymbolDog::resolve(dogOnly, zoom).draw(painter, origin, ink);
    if (badge) {
        // Whole-pixel cells keep the badge crisp: sides up to 32 use one pixel for a cell, and 48
        // uses two.
        const int cell = std::max(1, side / 24);
        const int width = badgeWidth(*badge) * cell;
        // At side 48, a badge five cells wide takes 10 pixels and starts at 37, leaving the last
        // column free.
        const int left = pose.flip ? 1 : side - 1 - width;
        drawBadge(painter, *badge, cell, QPoint(left, 1), pose.badgeColor.value_or(ink));
    }
    painter.end();
    return canvas;
}

QImage SymbolSkin::render(const SymbolDog::Pose& pose, double zoom, const QColor& ink,
                          double devicePixelRatio) {
    QImage image(static_cast<int>(std::ceil(SymbolDog::width * zoom * devicePixelRatio)),
                 static_cast<int>(std::ceil(SymbolDog::height * zoom * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolDog::resolve(pose, zoom).draw(painter, QPointF(0, 0), ink);
    return image;
}

// A badge colour counts only if there is a badge to paint, so a pose with a badge colour but no
// badge still qualifies.
bool SymbolSkin::isTemplate(const SymbolDog::Pose& pose) {
    return !pose.dogColor && (!pose.badge || !pose.badgeColor);
}

const std::vector<SkinImage>& SymbolSkin::frames(DogMood mood) {
    return frameCache_.value(mood, [&] {
        std::vector<SkinImage> list;
        const TrayInk tray = palette_.trayInk();
        for (const SymbolDog::Pose& pose : SymbolDog::poses(mood)) {
            // Decided for each pose, not for the mood. Template poses are drawn in black, and
            // templateImage is then given the tray's ink and halo; the others are drawn in their
            // final colours.
            const bool asTemplate = isTemplate(pose);
            // A coloured badge keeps its colour; the dog beside it still takes the tray ink.
            const QColor ink = asTemplate ? QColor(0, 0, 0) : tray.ink;
            auto finish = [&](QImage image) {
                return asTemplate ? templateImage(image, tray.ink, tray.halo) : image;
            };
            SkinImage frame{finish(render(pose, frameZoom, ink, palette_.devicePixelRatio)),
                            asTemplate};
            for (int side : traySides)
                frame.traySizes.push_back(finish(drawnForTray(pose, side, ink)));
            list.push_back(std::move(frame));
        }
        return list;
    });
}

const SkinImage& SymbolSkin::portrait(DogMood mood) {
    return portraitCache_.value(mood, [&] {
        // Only the first pose is used, so a napping portrait has its sleep marks and a proud one
        // the larger heart. It takes the palette's text colour, not the tray ink, and is never
        // marked as a template.
        const SymbolDog::Pose pose = SymbolDog::poses(mood).front();
        return SkinImage{render(pose, portraitZoom, palette_.text, palette_.devicePixelRatio),
                         false};
    });
}

}  // namespace yipp
