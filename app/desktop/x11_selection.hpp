#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace yipp {

// The application's own X connection; none on other platforms.
xcb_connection_t* applicationX11Connection();

// An atom only if the X server already knows it (a name nobody uses cannot have an owner or a
// property yet); XCB_ATOM_NONE otherwise.
xcb_atom_t existingAtom(xcb_connection_t* connection, std::string_view name);
// An atom, made if the server does not know it yet (for names a later client will use).
xcb_atom_t internedAtom(xcb_connection_t* connection, std::string_view name);

// The window that owns a selection such as "_NET_SYSTEM_TRAY_S0", the way desktop services
// announce themselves; XCB_WINDOW_NONE while nobody does.
xcb_window_t selectionOwner(xcb_connection_t* connection, std::string_view selection);

}  // namespace yipp
