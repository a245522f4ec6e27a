#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

#include "app/desktop/screen_area.hpp"

namespace yipp {

// Some tray hosts report a click relative to their bar or to the icon (waybar sends 8, 19), not
// on the screen. Such a point would open the panel at the screen's top-left corner, far from
// the tray, so a point that cannot be the icon's is replaced by the corner nearest to the tray.
struct ClickTrust {
    // A point this close to a wide screen's top-left corner is taken for a bar-relative one.
    static constexpr int barOriginSpan = 32;     // pixels from the screen's left and top edges
    static constexpr int wideScreenWidth = 640;  // pixels; narrower screens trust every point
    // Room left for a bar the desktop does not announce (sway's waybar as an X client sees
    // it: the work area is the whole screen), so the panel does not open under it.
    static constexpr int unannouncedBarHeight = 32;  // pixels
};

// The point lies on a screen and not in the first pixels of a wide one.
bool isTrustedClick(QPoint reported, const std::vector<ScreenArea>& screens);

// The point lies on a screen, outside its available area: on a bar or panel, where trays are.
bool isOnABar(QPoint point, const std::vector<ScreenArea>& screens);

// The anchor for the panel: a 1×1 rectangle at a trusted point; for an untrusted one, the first
// screen's top-right corner just inside its available area, or its bottom-right corner when its
// panels take more room at the bottom than at the top; a screen that announces no panels gets
// room for a top bar. Without screens, the point as it came.
QRect trustedAnchor(QPoint reported, const std::vector<ScreenArea>& screens);

}  // namespace yipp
