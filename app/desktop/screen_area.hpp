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

// The application's screens in Qt's order, the primary usually first.
std::vector<ScreenArea> applicationScreenAreas();

}  // namespace yipp
