#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <string>
#include <vector>

#include "app/dog/badge.hpp"
#include "app/dog/symbol_glyph.hpp"
#include "core/judgement/dog_mood.hpp"

namespace yipp::SymbolDog {

inline constexpr double width = 24;                    // points at zoom 1
inline constexpr double height = 18;                   // points at zoom 1
inline constexpr double dogPointSize = 11.5;           // at zoom 1
inline constexpr double standardBadgePointSize = 6.5;  // at zoom 1

// One picture as data: a dog glyph bottom left and an optional badge glyph top right.
struct Pose {
    std::string dog{};
    bool flip = false;  // mirror the dog and swap the corners of dog and badge
    std::optional<Badge> badge{};
    double badgePointSize = standardBadgePointSize;
    std::optional<QColor> dogColor{};    // none: the ink colour
    std::optional<QColor> badgeColor{};  // none: the ink colour

    friend bool operator==(const Pose&, const Pose&) = default;
};

// Where the parts of a resolved pose go, in points.
struct Placement {
    std::optional<QRectF> dog;
    std::optional<QRectF> badge;
    bool mirrorsDog = false;
};

// A pose with its glyphs made for one zoom.
struct Resolved {
    Pose pose{};
    double zoom = 1;
    std::optional<SymbolGlyph> dog{};
    std::optional<SymbolGlyph> badge{};
    // The badge at the standard point size: a smaller badge stays centred where it would be.
    QSizeF fullBadgeSize{0, 0};

    // The picture fills a 24 x 18 box (times zoom) whose top-left corner is `origin`.
    Placement place(QPointF origin) const;
    // Draws each glyph tinted with its fixed colour or `ink`. An inactive painter draws nothing.
    void draw(QPainter& painter, QPointF origin, const QColor& ink) const;
};

std::vector<Pose> poses(DogMood mood);
Resolved resolve(const Pose& pose, double zoom);

}  // namespace yipp::SymbolDog
