#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace yipp {

// Says when the XEmbed tray's colours may have changed: its manager rewrote
// _NET_SYSTEM_TRAY_COLORS (xfce4-panel does on a switch of theme), or another manager took
// the tray over or the old one went away. Listens on the application's own X connection; does
// nothing on other platforms.
class TrayColorsWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TrayColorsWatcher(QObject* parent = nullptr);
    ~TrayColorsWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed();

private:
    void watchManager();
    void addEvents(xcb_window_t window, uint32_t events);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t colors_ = XCB_ATOM_NONE;
    xcb_atom_t managerMessage_ = XCB_ATOM_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_window_t manager_ = XCB_WINDOW_NONE;
};

}  // namespace yipp
