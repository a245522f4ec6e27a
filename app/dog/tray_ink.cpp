#include "app/dog/tray_ink.hpp"

namespace yipp {

namespace {

constexpr int lightFrom = 128;  // of 255: a foreground at least this light is light ink

// The tray's foreground as ink, with a halo from the opposite end.
TrayInk followingForeground(const QColor& foreground) {
    const bool light = qGray(foreground.rgb()) >= lightFrom;
    return {foreground, light ? TrayInks::light().halo : TrayInks::dark().halo};
}

}  // namespace

std::optional<TrayInk> trayInkFor(TrayInkChoice choice, const TrayPanelHints& hints) {
    switch (choice) {
        case TrayInkChoice::light:
            return TrayInks::light();
        case TrayInkChoice::dark:
            return TrayInks::dark();
        case TrayInkChoice::automatic:
            break;
    }
    if (hints.trayForeground) return followingForeground(*hints.trayForeground);
    if (hints.theme.panelForeground) return followingForeground(*hints.theme.panelForeground);
    if (hints.alwaysDarkPanel) return TrayInks::light();
    if (hints.theme.darkPanel) return *hints.theme.darkPanel ? TrayInks::light() : TrayInks::dark();
    return std::nullopt;
}

}  // namespace yipp
