#pragma once

#include <QRect>
#include <vector>

namespace yipp {

// One screen of the desktop in global coordinates (Qt's: y grows downwards).
struct ScreenArea {
    QRect frame;      // the whole screen
    QRect available;  // without panels and docks

    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// Edges one past a rectangle's last pixel, as margins and strips are measured (QRect's own
// right() and bottom() are the last pixel's).
inline int rightEdge(const QRect& rect) {
    return rect.x() + rect.width();
}
inline int bottomEdge(const QRect& rect) {
    return rect.y() + rect.height();
}

// The application's screens in Qt's order, the primary usually first.
std::vector<ScreenArea> applicationScreenAreas();

}  // namespace yipp
