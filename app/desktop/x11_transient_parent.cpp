#include "app/desktop/x11_transient_parent.hpp"

#include <QWidget>
#include <QWindow>

#include "app/desktop/x11_selection.hpp"

namespace yipp {

void dropHiddenTransientParent(QWidget& window) {
    xcb_connection_t* connection = applicationX11Connection();
    if (connection == nullptr) return;
    const QWindow* handle = window.windowHandle();
    // A real parent window is one the window manager knows; only the hidden one goes.
    if (handle == nullptr || handle->transientParent() != nullptr) return;
    xcb_delete_property(connection, static_cast<xcb_window_t>(handle->winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

}  // namespace yipp
