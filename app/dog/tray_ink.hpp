#pragma once

#include <optional>

#include "app/desktop/tray/tray_panel_hints.hpp"
#include "app/dog/dog_palette.hpp"
#include "core/settings/tray_ink_choice.hpp"

namespace yipp {

// The two fixed inks: each keeps a halo of the other brightness, so an edge stays visible
// where the panel is mid-grey.
namespace TrayInks {
inline TrayInk light() {
    return {QColor(242, 242, 242), QColor(28, 28, 28)};
}
inline TrayInk dark() {
    return {QColor(24, 24, 24), QColor(245, 245, 245)};
}
}  // namespace TrayInks

// The tray frames' colours for the user's choice. Automatic follows what the desktop tells:
// the tray's own foreground colour, else the theme's panel text colour, else light ink on an
// always-dark panel, else the ink for a panel the theme says is dark or light, else none,
// which leaves the palette's text and base colours.
std::optional<TrayInk> trayInkFor(TrayInkChoice choice, const TrayPanelHints& hints);

}  // namespace yipp
