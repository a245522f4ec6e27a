/*
 * Asks the X server for atoms and for the window that owns a selection, waiting for the reply to
 * each request. A failed request brings no reply and comes back as the none value, so callers
 * cannot tell an error from absence.
 */
#include "app/desktop/x11_selection.hpp"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace yipp {

namespace {

// xcb allocates replies with malloc, so they need free, not delete.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

xcb_connection_t* applicationX11Connection() {
    // qGuiApp is null until the application object exists.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

namespace {

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists) {
    ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                              static_cast<uint16_t>(name.size()), name.data()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

xcb_atom_t existingAtom(xcb_connection_t* connection, std::string_view name) {
    return atom(connection, name, true);
}

xcb_atom_t internedAtom(xcb_connection_t* connection, std::string_view name) {
    return atom(connection, name, false);
}

xcb_window_t selectionOwner(xcb_connection_t* connection, std::string_view selection) {
    // Looked up without creating it, so a mere query adds no atom to the server; an unknown name
    // ends after one round trip.
    const xcb_atom_t atom = existingAtom(connection, selection);
    if (atom == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom),
                                      nullptr),
        &std::free);
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace yipp
