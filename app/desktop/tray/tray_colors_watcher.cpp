/*
 * Turns raw X11 events into changed(), which carries no colours, so a listener has to read them
 * again. The constructor looks up the root window and the atoms, subscribes to the root, finds the
 * present tray manager and then joins Qt's native event filters. From there nativeEventFilter
 * compares events with manager_, which watchManager renews when a new manager announces itself.
 * Without an X connection no filter is installed and nothing is sent.
 */
#include "app/desktop/tray/tray_colors_watcher.hpp"

#include <QCoreApplication>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/desktop/x11_selection.hpp"

namespace yipp {

namespace {

constexpr std::string_view traySelection = "_NET_SYSTEM_TRAY_S0";

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

TrayColorsWatcher::TrayColorsWatcher(QObject* parent) : QObject(parent) {
    connection_ = applicationX11Connection();
    if (connection_ == nullptr) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    colors_ = internedAtom(connection_, "_NET_SYSTEM_TRAY_COLORS");
    managerMessage_ = internedAtom(connection_, "MANAGER");
    selection_ = internedAtom(connection_, traySelection);
    // A new tray manager announces itself to the root window's structure listeners.
    addEvents(root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Comes after the root subscription, so that a manager arriving in between is still announced
    // by message.
    watchManager();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TrayColorsWatcher::~TrayColorsWatcher() {
    // Without a connection no filter was installed, and the application may already be gone at
    // exit.
    if (connection_ != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Adds to what this client hears of a window, keeping what Qt asked for.
void TrayColorsWatcher::addEvents(xcb_window_t window, uint32_t events) {
    ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window),
                                        nullptr),
        &std::free);
    // No reply means the window has gone, as a manager's can at any moment.
    if (!attributes) return;
    // X replaces this client's whole mask for the window, so writing the new bits alone would end
    // the events Qt selected.
    const uint32_t mask = attributes->your_event_mask | events;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    // xcb buffers requests; unflushed, the subscription could wait for some later request.
    xcb_flush(connection_);
}

void TrayColorsWatcher::watchManager() {
    manager_ = selectionOwner(connection_, traySelection);
    if (manager_ != XCB_WINDOW_NONE)
        addEvents(manager_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

bool TrayColorsWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as MANAGER is: 161 & 0x7f gives 33,
    // XCB_CLIENT_MESSAGE.
    switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == manager_ && property->atom == colors_) emit changed();
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            // Managers of other selections announce themselves in the same way; the second data
            // word tells which selection was taken.
            if (client->window == root_ && client->type == managerMessage_ &&
                client->data.data32[1] == selection_) {
                // Subscribes to the new owner before listeners react, so its later colour changes
                // are heard too.
                watchManager();
                emit changed();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (manager_ != XCB_WINDOW_NONE && destroyed->window == manager_) {
                // Forgotten because X may give the same id to another window later.
                manager_ = XCB_WINDOW_NONE;
                emit changed();
            }
            break;
        }
        default:
            break;
    }
    return false;  // Qt handles every event as before
}

}  // namespace yipp
