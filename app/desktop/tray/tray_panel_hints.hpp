#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/desktop/watchers/desktop_theme.hpp"

namespace yipp {

// What the desktop tells about the colour of the panel the tray sits on.
struct TrayPanelHints {
    std::optional<QColor> trayForeground;  // the colour an XEmbed tray asks its icons to use
    bool alwaysDarkPanel = false;          // a desktop whose top bar is dark whatever the theme
    DesktopTheme theme = {};               // what the desktop's theme settings tell

    friend bool operator==(const TrayPanelHints&, const TrayPanelHints&) = default;
};

// GNOME's top bar (Ubuntu's too) is dark in light and dark themes alike. `currentDesktop` is
// XDG_CURRENT_DESKTOP: names separated by colons, such as "ubuntu:GNOME".
bool hasAlwaysDarkPanel(std::string_view currentDesktop);

// The foreground of _NET_SYSTEM_TRAY_COLORS: the first three of its twelve CARDINALs, red,
// green and blue from 0 to 65535. None when the property is too short or out of range.
std::optional<QColor> trayForeground(const std::vector<uint32_t>& colors);

// Reads XDG_CURRENT_DESKTOP and, on X11, the colours the XEmbed tray manager of the first screen
// publishes. One short round trip to the X server; none on other platforms.
TrayPanelHints readTrayPanelHints();

}  // namespace yipp
