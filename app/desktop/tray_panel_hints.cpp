/*
 * Works out two hints about the tray panel's colour: one from the desktop's name in the
 * environment, one from the X11 tray manager. On X11, trayColors goes from atom names to the owner
 * of the tray selection and on to a property of its window, and trayForeground turns the raw
 * numbers into a colour. A step that finds nothing ends in no colour, not in an error. The theme
 * member keeps its default here.
 */
#include "app/desktop/tray_panel_hints.hpp"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QString>
#include <cstdlib>
#include <memory>
#include <string>

namespace yipp {

namespace {

constexpr uint32_t channelMaximum = 65535;

// xcb hands out replies allocated with malloc, so they must be released with free, not delete.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The 1 means "only if it exists": a name nobody has interned yields XCB_ATOM_NONE and is not
// created. A failed call, whose reply is null, gives the same result.
xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
    ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The colours on the tray manager's window; empty without a tray manager or the property.
std::vector<uint32_t> trayColors(xcb_connection_t* connection) {
    const xcb_atom_t selection = internAtom(connection, "_NET_SYSTEM_TRAY_S0");
    const xcb_atom_t colors = internAtom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (selection == XCB_ATOM_NONE || colors == XCB_ATOM_NONE) return {};
    ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return {};
    // Offset and length count 32-bit units, so 12 asks for at most 48 bytes.
    ReplyPointer<xcb_get_property_reply_t> property(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, owner->owner, colors, XCB_ATOM_CARDINAL, 0, 12),
            nullptr),
        &std::free);
    if (!property || property->format != 32) return {};
    // This points into the reply's own memory, so the values are copied into the vector before the
    // reply is freed.
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    const auto count =
        static_cast<std::size_t>(xcb_get_property_value_length(property.get())) / sizeof(uint32_t);
    return std::vector<uint32_t>(first, first + count);
}

}  // namespace

bool hasAlwaysDarkPanel(std::string_view currentDesktop) {
    return currentDesktop.find("GNOME") != std::string_view::npos ||
           currentDesktop.find("ubuntu") != std::string_view::npos;
}

std::optional<QColor> trayForeground(const std::vector<uint32_t>& colors) {
    // The range check has to come before the casts below: 65536 cast to quint16 would wrap to 0
    // and turn a bad value into a plausible colour.
    if (colors.size() < 3) return std::nullopt;
    for (std::size_t index = 0; index < 3; ++index) {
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
    // The interface is null when Qt runs on another platform, such as Wayland, and trayForeground
    // then stays empty.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr)
        hints.trayForeground = trayForeground(trayColors(x11->connection()));
    return hints;
}

}  // namespace yipp
