/*
 * Turns a mood into poses, a pose into glyphs sized for one zoom, and those glyphs into a tinted
 * picture. Control runs from poses to resolve to draw, which asks place for the rectangles. A
 * glyph that fails to load stays empty and is skipped by place and draw alike, so the other part
 * of the picture still appears.
 */
#include "app/dog/symbol_dog.hpp"

#include <QImage>
#include <QPaintDevice>
#include <cmath>

#include "app/dog/dog_palette.hpp"

namespace yipp::SymbolDog {
namespace {

// Draws the glyph alone on a clear layer the size of the picture, paints `color` where the
// glyph is opaque, and lays the result over the painter's picture.
void drawTinted(QPainter& painter, QPointF origin, double zoom, const SymbolGlyph& glyph,
                const QRectF& bounds, bool mirrored, const QColor& color) {
    const double ratio = painter.device()->devicePixelRatio();
    // Rounding up keeps a fractional last row: at zoom 1 and ratio 1.25 the layer is 30 by 23
    // pixels, for 30 by 22.5 needed.
    QImage layer(static_cast<int>(std::ceil(width * zoom * ratio)),
                 static_cast<int>(std::ceil(height * zoom * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (mirrored) {
        // Reflects about the glyph's own centre, so it turns round without moving: with bounds
        // from 10 to 24 the centre is 17, and 10 and 24 trade places.
        layerPainter.translate(bounds.center().x(), 0);
        layerPainter.scale(-1, 1);
        layerPainter.translate(-bounds.center().x(), 0);
    }
    glyph.render(layerPainter, bounds);
    // The mirror has to go before the fill: reflected about 17, a rectangle from 0 to 24 would
    // land on 10 to 34 and miss the left of the layer.
    layerPainter.resetTransform();
    // Source-atop keeps the layer's alpha, so clear pixels stay clear and the glyph's soft edges
    // stay soft in the new colour.
    layerPainter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    layerPainter.fillRect(QRectF(QPointF(0, 0), layer.deviceIndependentSize()), color);
    layerPainter.end();
    painter.drawImage(origin, layer);
}

}  // namespace

// Both parts are placed from their real sizes against the box. At zoom 1 and origin (0, 0), a 14
// by 12 dog goes to (0, 6), or to (10, 6) when flipped.
Placement Resolved::place(QPointF origin) const {
    const double boxWidth = width * zoom;
    const double boxHeight = height * zoom;
    Placement placement;
    placement.mirrorsDog = pose.flip;
    if (dog) {
        const QSizeF size = dog->size();
        const double left = pose.flip ? origin.x() + boxWidth - size.width() : origin.x();
        placement.dog = QRectF(QPointF(left, origin.y() + boxHeight - size.height()), size);
    }
    if (badge) {
        const QSizeF full = fullBadgeSize;
        const QSizeF size = badge->size();
        // The corner belongs to the full-size badge, and the actual one is centred in it: a 4 by 4
        // badge with a full size of 6 by 6 has its box at 18 and lands at (19, 1).
        const double boxLeft = pose.flip ? origin.x() : origin.x() + boxWidth - full.width();
        placement.badge = QRectF(QPointF(boxLeft + (full.width() - size.width()) / 2,
                                         origin.y() + (full.height() - size.height()) / 2),
                                 size);
    }
    return placement;
}

void Resolved::draw(QPainter& painter, QPointF origin, const QColor& ink) const {
    if (!painter.isActive()) return;
    // Parts are placed within a layer whose corner is the picture's origin.
    const Placement placement = place(QPointF(0, 0));
    if (dog && placement.dog) {
        drawTinted(painter, origin, zoom, *dog, *placement.dog, placement.mirrorsDog,
                   pose.dogColor.value_or(ink));
    }
    if (badge && placement.badge) {
        drawTinted(painter, origin, zoom, *badge, *placement.badge, false,
                   pose.badgeColor.value_or(ink));
    }
}

std::vector<Pose> poses(DogMood mood) {
    switch (mood) {
        case DogMood::napping:
            return {Pose{.dog = "dog", .badge = Badge::sleepMarks}, Pose{.dog = "dog"}};
        case DogMood::sniffing:
            return {Pose{.dog = "dog.fill", .badge = Badge::questionMark}};
        case DogMood::growling:
            return {Pose{.dog = "dog.fill",
                         .badge = Badge::doubleExclamation,
                         .badgeColor = SystemColors::orange()}};
        case DogMood::barking:
            return {Pose{.dog = "dog.fill",
                         .badge = Badge::speaker,
                         .dogColor = SystemColors::red(),
                         .badgeColor = SystemColors::red()},
                    Pose{.dog = "dog.fill", .dogColor = SystemColors::red()}};
        case DogMood::sulking:
            return {Pose{.dog = "dog.fill", .flip = true, .badge = Badge::rainCloud}};
        case DogMood::proud:
            return {
                Pose{.dog = "dog.fill", .badge = Badge::heart, .badgeColor = SystemColors::pink()},
                Pose{.dog = "dog.fill",
                     .badge = Badge::heart,
                     .badgePointSize = 5.5,
                     .badgeColor = SystemColors::pink()}};
    }
    // Reached only by a value that matches no case. The recursion ends at once, since napping
    // returns from the switch.
    return poses(DogMood::napping);
}

Resolved resolve(const Pose& pose, double zoom) {
    Resolved resolved{.pose = pose, .zoom = zoom};
    if (pose.badge) {
        resolved.badge =
            SymbolGlyph::load(std::string(glyphName(*pose.badge)), zoom * pose.badgePointSize);
        if (resolved.badge) {
            // Measured from the same glyph at the standard size, so the 5.5-point heart shrinks
            // about the centre of the 6.5-point one instead of shifting towards the corner.
            resolved.fullBadgeSize = resolved.badge->resized(zoom * standardBadgePointSize).size();
        }
    }
    resolved.dog = SymbolGlyph::load(pose.dog, zoom * dogPointSize);
    return resolved;
}

}  // namespace yipp::SymbolDog
