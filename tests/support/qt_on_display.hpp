#pragma once

#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace yipp::testing {

// A Qt application on the test's own X display, even when the test run asks for offscreen.
class QtOnDisplay {
public:
    explicit QtOnDisplay(const std::string& display) : display_(display) {
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }

    // Qt's own connection to the display.
    static xcb_connection_t* connection() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 != nullptr ? x11->connection() : nullptr;
    }

private:
    std::string display_;
    char name_[24] = "yipp_x11_tests";
    char platformFlag_[16] = "-platform";
    char platform_[8] = "xcb";
    char displayFlag_[16] = "-display";
    char* argv_[6] = {name_, platformFlag_, platform_, displayFlag_, display_.data(), nullptr};
    int argc_ = 5;
    std::unique_ptr<QApplication> application_;
};

// Runs the event loop for a moment, so that whatever Qt does after a show has happened.
inline void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The window a window names in WM_TRANSIENT_FOR, read with a round trip; none without one.
inline std::optional<xcb_window_t> transientFor(xcb_connection_t* c, xcb_window_t window) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    std::optional<xcb_window_t> found;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        found = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return found;
}

}  // namespace yipp::testing
