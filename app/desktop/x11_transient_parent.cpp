#include "app/desktop/x11_transient_parent.hpp"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace yipp {

void dropHiddenTransientParent(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    const QWindow* handle = window.windowHandle();
    // A real parent window is one the window manager knows; only the hidden one goes.
    if (handle == nullptr || handle->transientParent() != nullptr) return;
    xcb_delete_property(x11->connection(), static_cast<xcb_window_t>(handle->winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(x11->connection());
}

}  // namespace yipp
