/*
 * Gathers what can be learned about the panel behind the tray icon: whether the desktop's name
 * implies a dark one, and the foreground colour the tray manager publishes on its window.
 * readTrayPanelHints joins the two and asks afresh on each call, the colour needing an X
 * connection.
 */
#include "app/desktop/tray/tray_panel_hints.hpp"

#include <QString>
#include <cstdlib>
#include <memory>

#include "app/desktop/x11_selection.hpp"

namespace yipp {

namespace {

constexpr uint32_t channelMaximum = 65535;

// The colours on the tray manager's window; empty without a tray manager or the property.
std::vector<uint32_t> trayColors(xcb_connection_t* connection) {
    const xcb_atom_t colors = existingAtom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (colors == XCB_ATOM_NONE) return {};
    const xcb_window_t owner = selectionOwner(connection, "_NET_SYSTEM_TRAY_S0");
    if (owner == XCB_WINDOW_NONE) return {};
    // Asks for at most 12 values of 32 bits, without deleting the property; the reply is
    // malloc'ed, hence std::free.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, owner, colors, XCB_ATOM_CARDINAL, 0, 12),
            nullptr),
        &std::free);
    // A missing property still brings a reply, with format 0.
    if (!property || property->format != 32) return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    // The length is in bytes: 48 bytes make 12 values.
    const auto count =
        static_cast<std::size_t>(xcb_get_property_value_length(property.get())) / sizeof(uint32_t);
    return std::vector<uint32_t>(first, first + count);
}

}  // namespace

bool hasAlwaysDarkPanel(std::string_view currentDesktop) {
    // Matches case-sensitively anywhere in the list, so "ubuntu:GNOME" counts and "KDE" or an
    // empty string does not.
    return currentDesktop.find("GNOME") != std::string_view::npos ||
           currentDesktop.find("ubuntu") != std::string_view::npos;
}

std::optional<QColor> trayForeground(const std::vector<uint32_t>& colors) {
    if (colors.size() < 3) return std::nullopt;
    for (std::size_t index = 0; index < 3; ++index) {
        // Checked before the casts below, which would wrap 65536 to 0 and pass off a bad value as
        // black.
        if (colors[index] > channelMaximum) return std::nullopt;
    }
    return QColor::fromRgba64(static_cast<quint16>(colors[0]), static_cast<quint16>(colors[1]),
                              static_cast<quint16>(colors[2]))
        .toRgb();
}

TrayPanelHints readTrayPanelHints() {
    TrayPanelHints hints;
    hints.alwaysDarkPanel =
        hasAlwaysDarkPanel(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString());
    if (xcb_connection_t* connection = applicationX11Connection())
        hints.trayForeground = trayForeground(trayColors(connection));
    return hints;
}

}  // namespace yipp
