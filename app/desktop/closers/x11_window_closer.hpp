#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace yipp {

// Asks a running app to quit the way a window manager's close button does: every top-level
// window whose _NET_WM_PID is one of the app's process ids gets a close request. Through
// _NET_CLOSE_WINDOW where an EWMH window manager runs, else ICCCM WM_DELETE_WINDOW to windows
// that take it. Without an X display (Wayland, no DISPLAY) nothing is sent, so the caller
// falls back to SIGTERM. Every X call waits for its reply, so it runs off the GUI thread (one
// thread at a time): an app's processes are asked together, over one read of the client list.
class X11WindowCloser {
public:
    // Connects to `displayName`, or to the display named by $DISPLAY when it is null.
    // A closer that failed to connect answers false to every request.
    static X11WindowCloser connect(const char* displayName = nullptr);

    X11WindowCloser(X11WindowCloser&&) noexcept;
    X11WindowCloser& operator=(X11WindowCloser&&) noexcept;
    ~X11WindowCloser();

    bool isConnected() const;

    // True when at least one close request went out for a window of one of `pids`.
    bool closeWindowsOf(const std::vector<pid_t>& pids);

    using Window = uint32_t;  // X resource id
    using Atom = uint32_t;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    struct Atoms {
        Atom netClientList = 0;
        Atom netWmPid = 0;
        Atom netCloseWindow = 0;
        Atom netSupportingWmCheck = 0;
        Atom netSupported = 0;
        Atom wmProtocols = 0;
        Atom wmDeleteWindow = 0;
        Atom wmState = 0;
        Atom wmClientMachine = 0;
    };

    X11WindowCloser(xcb_connection_t* connection, std::string hostName);

    bool closeWindowsUnder(Window root, const std::vector<pid_t>& pids);
    bool hasLiveWindowManager(Window root);
    bool supports(Window root, Atom hint);
    std::vector<Window> windowsOf(Window root, bool ewmh, const std::vector<pid_t>& pids);
    std::vector<Window> topLevelWindowsOf(Window root, const std::vector<pid_t>& pids);
    bool isTopLevelClient(Window window);
    std::vector<Window> withPid(const std::vector<Window>& windows, const std::vector<pid_t>& pids);
    bool madeOnThisMachine(Window window);
    std::vector<std::vector<Window>> childrenOf(const std::vector<Window>& parents);
    bool askWindowManagerToClose(Window root, Window window);
    bool askClientToClose(Window window);
    bool sendClientMessage(Window destination, uint32_t eventMask, Window window, Atom type,
                           const uint32_t (&data)[5]);
    std::vector<uint32_t> property32(Window window, Atom property, Atom type, uint32_t maxCount);
    void discardEvents();

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    Atoms atoms_;
    bool atomsReady_ = false;
    std::string hostName_;
};

}  // namespace yipp
