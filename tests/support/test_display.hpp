/*
 * Starts a private X server for tests and gives them a second client's view of it. The server
 * reports its display number through a pipe, and that becomes the name which both the programs
 * under test and the test's own connection use to reach it. Requests that change server state are
 * followed by a round trip, so another client that looks afterwards finds the change already made.
 * Check that the server came up and that the connection has no error before using the window
 * calls, and keep the server object alive longer than its clients.
 */
#pragma once

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawned_process.hpp"

namespace yipp::testing {

// A private Xvfb on a display number the server picks itself (-displayfd).
class VirtualDisplay {
public:
    // Each failure leaves `name_` empty, which is what isRunning() tests. The write end is passed
    // as the descriptor to keep open, since O_CLOEXEC would otherwise close it when Xvfb starts;
    // the empty display starts the server with no DISPLAY in its environment.
    VirtualDisplay() {
        int numberPipe[2];
        if (::pipe2(numberPipe, O_CLOEXEC) != 0) return;
        server_ = std::make_unique<SpawnedProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(numberPipe[1]),
                                     "-nolisten", "tcp", "-screen", "0", "640x480x24"},
            "", numberPipe[1]);
        ::close(numberPipe[1]);
        // The parent's write end is closed by now, so if the server exits early the read sees end
        // of file at once instead of waiting out the deadline.
        if (server_->started()) name_ = readDisplayNumber(numberPipe[0]);
        ::close(numberPipe[0]);
    }
    // SIGTERM comes first here, giving the server a chance to remove its lock file and socket;
    // SpawnedProcess's own destructor goes straight to SIGKILL. `server_` is null if the pipe
    // could not be made.
    ~VirtualDisplay() {
        if (server_) server_->stop();
    }

    bool isRunning() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"

private:
    // Collects text until a newline, because the number may arrive in pieces. "99\n" puts the
    // newline at index 2 and yields ":99"; a lone newline, end of file, a read error or five
    // seconds without a full line yields an empty string.
    static std::string readDisplayNumber(int fd) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (text.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            // Short waits let the loop recheck its deadline while the server is silent.
            if (::poll(&readable, 1, 20) <= 0) continue;
            char chunk[16];
            const ssize_t count = ::read(fd, chunk, sizeof chunk);
            if (count <= 0) return {};
            text.append(chunk, static_cast<std::size_t>(count));
        }
        const auto end = text.find('\n');
        return end == std::string::npos || end == 0 ? std::string() : ":" + text.substr(0, end);
    }

    std::unique_ptr<SpawnedProcess> server_;
    std::string name_;
};

// The test's own connection, for setting up windows and properties the way other clients or a
// window manager would.
class DisplayConnection {
public:
    // xcb_connect returns a connection object even on failure, so the destructor can always
    // disconnect it.
    explicit DisplayConnection(const std::string& display)
        : c_(xcb_connect(display.c_str(), nullptr)) {}
    ~DisplayConnection() { xcb_disconnect(c_); }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    bool isConnected() const { return xcb_connection_has_error(c_) == 0; }
    // Needs a working connection, as the setup data is null after a connection error. Takes the
    // first screen.
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    // Creates the atom if the server lacks it, and waits for the reply; without a reply the result
    // is XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }

    xcb_window_t createWindow(xcb_window_t parent, bool mapped) {
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped) xcb_map_window(c_, window);
        sync();
        return window;
    }

    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(c_, window);
        sync();
    }

    std::vector<xcb_window_t> children(xcb_window_t parent) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr);
        std::vector<xcb_window_t> result;
        if (tree) {
            // The child list lies inside the reply, so it is copied before the reply is freed.
            const xcb_window_t* first = xcb_query_tree_children(tree);
            result.assign(first, first + xcb_query_tree_children_length(tree));
        }
        std::free(tree);
        return result;
    }

    // `count` is in units of `format` bits, not bytes: three values at format 32 make 12 bytes.
    // Any earlier value is replaced.
    void setProperty(xcb_window_t window, const char* property, xcb_atom_t type, uint8_t format,
                     const void* data, uint32_t count) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom(property), type, format, count,
                            data);
        sync();
    }
    void setProperty32(xcb_window_t window, const char* property, xcb_atom_t type,
                       const std::vector<uint32_t>& values) {
        setProperty(window, property, type, 32, values.data(),
                    static_cast<uint32_t>(values.size()));
    }
    void deleteProperty(xcb_window_t window, const char* property) {
        xcb_delete_property(c_, window, atom(property));
        sync();
    }

    // Makes `window` the owner of `selection`, as a tray manager does.
    void ownSelection(xcb_window_t window, const char* selection) {
        xcb_set_selection_owner(c_, window, atom(selection), XCB_CURRENT_TIME);
        sync();
    }

    // Tells the root window's listeners that `window` now manages `selection`, as a tray
    // manager does once it owns the selection.
    void announceManager(xcb_window_t window, const char* selection) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = root();
        event.type = atom("MANAGER");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = atom(selection);
        event.data.data32[2] = window;
        // Without propagation, the event reaches only clients that selected structure events on
        // the root window.
        xcb_send_event(c_, 0, root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        sync();
    }

    // Puts `window` inside `frame`, as a reparenting window manager does.
    void reparent(xcb_window_t window, xcb_window_t frame) {
        xcb_reparent_window(c_, window, frame, 0, 0);
        sync();
    }

    // The first window listed in a root property of type WINDOW, once a manager has set it.
    std::optional<xcb_window_t> waitForRootWindowProperty(
        const char* property, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Queries at least once, even with a zero limit.
        do {
            auto* reply = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, root(), atom(property), XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            std::optional<xcb_window_t> found;
            // An absent property comes back with format 0, and an empty one with length 0, so both
            // keep the loop polling.
            if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
                found = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
            }
            std::free(reply);
            if (found) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

private:
    // A round trip, so that everything sent before has been carried out.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
};

}  // namespace yipp::testing
