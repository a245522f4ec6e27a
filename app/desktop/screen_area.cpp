/*
 * Copies the geometry of Qt's current screens, so callers must ask again after a screen or panel
 * changes.
 */
#include "app/desktop/screen_area.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace yipp {

std::vector<ScreenArea> applicationScreenAreas() {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back({screen->geometry(), screen->availableGeometry()});
    return areas;
}

}  // namespace yipp
