/*
 * Chooses the panel's anchor for a reported tray click. trustedAnchor() keeps a point that
 * isTrustedClick() accepts and otherwise falls back to a corner of the first screen. The functions
 * keep no state and work only from the screen areas passed in.
 */
#include "app/desktop/tray/click_trust.hpp"

#include <algorithm>

namespace yipp {

namespace {

bool nearWideScreenOrigin(QPoint point, const ScreenArea& screen) {
    if (screen.frame.width() < ClickTrust::wideScreenWidth) return false;
    // Measured from the screen's own corner: on a wide screen starting at x 1920, y 0, the point
    // (1928, 19) is 8 and 19 pixels in, both below 32, so it counts as near.
    return point.x() - screen.frame.x() < ClickTrust::barOriginSpan &&
           point.y() - screen.frame.y() < ClickTrust::barOriginSpan;
}

QRect trayCorner(const ScreenArea& screen) {
    const int topStrip = screen.available.y() - screen.frame.y();
    const int bottomStrip = bottomEdge(screen.frame) - bottomEdge(screen.available);
    const int x = rightEdge(screen.available) - 1;
    if (screen.available == screen.frame)
        return QRect(x, screen.frame.y() + ClickTrust::unannouncedBarHeight - 1, 1, 1);
    // Equal strips count as a top bar.
    const int y = bottomStrip > topStrip ? bottomEdge(screen.available) - 1 : screen.available.y();
    return QRect(x, y, 1, 1);
}

}  // namespace

bool isTrustedClick(QPoint reported, const std::vector<ScreenArea>& screens) {
    const auto on = std::find_if(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
        return screen.frame.contains(reported);
    });
    return on != screens.end() && !nearWideScreenOrigin(reported, *on);
}

bool isOnABar(QPoint point, const std::vector<ScreenArea>& screens) {
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
        return screen.frame.contains(point) && !screen.available.contains(point);
    });
}

QRect trustedAnchor(QPoint reported, const std::vector<ScreenArea>& screens) {
    // The empty list has to be caught here, because front() below needs a screen.
    if (screens.empty() || isTrustedClick(reported, screens)) return QRect(reported, QSize(1, 1));
    return trayCorner(screens.front());
}

}  // namespace yipp
