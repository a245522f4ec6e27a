/*
 * Looks up atoms and selection owners on the X connection that Qt already holds. Each lookup sends
 * a request and waits for its reply, and a failed one gives the same "none" value as a name
 * without an owner.
 */
#include "app/desktop/x11_selection.hpp"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace yipp {

namespace {

// xcb allocates replies with malloc, so they must go back through free and not delete.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

// Also null before the application object exists.
xcb_connection_t* applicationX11Connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t existingAtom(xcb_connection_t* connection, std::string_view name) {
    ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t selectionOwner(xcb_connection_t* connection, std::string_view selection) {
    const xcb_atom_t atom = existingAtom(connection, selection);
    // An unknown name cannot have an owner, which saves the second round trip.
    if (atom == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom),
                                      nullptr),
        &std::free);
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace yipp
