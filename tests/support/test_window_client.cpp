// A minimal X client for the window-closer tests: one top-level window carrying its pid,
// WM_CLIENT_MACHINE and (unless told otherwise) WM_PROTOCOLS = [WM_DELETE_WINDOW]. Prints
// "ready" once the window is mapped and exits 0 when asked to close it.
//
//   yipp_test_window_client [--no-delete-protocol] [--machine NAME]
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Creates one X window, describes it through properties, then blocks on the event queue until a
// close request or a lost connection decides the exit status. The two protocol atoms are interned
// once in main and passed both to the code that advertises them and to the loop that matches
// incoming messages, so both compare the same values. Properties are set before the window is
// mapped, so they are already in place when the test reads "ready".
constexpr int exitClosed = 0;
constexpr int exitNoDisplay = 2;
constexpr int exitConnectionLost = 3;

struct Options {
    bool deleteProtocol = true;
    std::string machine;
};

Options parse(int argc, char** argv) {
    Options options;
    // Zero-filled and passed one byte short, so the name stays terminated even if gethostname
    // truncates it.
    std::array<char, 256> host{};
    if (::gethostname(host.data(), host.size() - 1) == 0) options.machine = host.data();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-delete-protocol") == 0) options.deleteProtocol = false;
        // The extra increment consumes the name so it is not parsed as an option; a trailing
        // --machine without a value keeps the host name.
        if (std::strcmp(argv[i], "--machine") == 0 && i + 1 < argc) options.machine = argv[++i];
    }
    return options;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    // Blocks for a server round trip. The 0 asks the server to create a missing atom; a failed
    // request gives a null reply, mapped to XCB_ATOM_NONE.
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void setProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 uint8_t format, uint32_t count, const void* data) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
}

xcb_window_t openWindow(xcb_connection_t* c, const Options& options, xcb_atom_t wmProtocols,
                        xcb_atom_t wmDeleteWindow) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // MapNotify arrives only with this mask, and "ready" depends on it.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    setProperty(c, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // With format 8 the count is in bytes, and no terminator is sent.
    setProperty(c, window, intern(c, "WM_CLIENT_MACHINE"), XCB_ATOM_STRING, 8,
                static_cast<uint32_t>(options.machine.size()), options.machine.data());
    const std::string title = "yipp test window";
    setProperty(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                static_cast<uint32_t>(title.size()), title.data());
    if (options.deleteProtocol)
        setProperty(c, window, wmProtocols, XCB_ATOM_ATOM, 32, 1, &wmDeleteWindow);
    xcb_map_window(c, window);
    // Requests are buffered; without the flush the map request could sit unsent while the event
    // loop waits.
    xcb_flush(c);
    return window;
}

// Waits for events until the window is asked to close or the connection goes away (a window
// manager may kill a client that does not take WM_DELETE_WINDOW).
int runUntilClosed(xcb_connection_t* c, xcb_atom_t wmProtocols, xcb_atom_t wmDeleteWindow) {
    bool announced = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client: a sent ClientMessage arrives as 161 and
        // masks to 33.
        const uint8_t kind = event->response_type & 0x7F;
        bool closing = false;
        if (kind == XCB_MAP_NOTIFY && !announced) {
            std::puts("ready");
            // Piped stdout is block-buffered, so a waiting reader would otherwise see nothing.
            std::fflush(stdout);
            announced = true;
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            closing = message->type == wmProtocols && message->data.data32[0] == wmDeleteWindow;
        }
        // message points into event, so closing is computed before this free.
        std::free(event);
        if (closing) return exitClosed;
    }
    return exitConnectionLost;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        // xcb_connect returns a non-null object even on failure, and it must still be released.
        xcb_disconnect(c);
        return exitNoDisplay;
    }
    const xcb_atom_t wmProtocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t wmDeleteWindow = intern(c, "WM_DELETE_WINDOW");
    openWindow(c, options, wmProtocols, wmDeleteWindow);
    const int status = runUntilClosed(c, wmProtocols, wmDeleteWindow);
    xcb_disconnect(c);
    return status;
}
