/*
 * Asks the windows of given processes to close, over an xcb connection. For each screen it finds
 * client windows through the window manager's list or else by walking the window tree, keeps those
 * whose pid and host match, and sends each a message, by way of the manager if it supports that
 * and otherwise straight to the client. Queries over many windows are all sent before the first
 * reply is read, which saves a round trip per window. A true result means that a request went out,
 * not that a window closed.
 */
#include "app/desktop/closers/x11_window_closer.hpp"

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace yipp {

namespace {

// xcb allocates replies and errors with malloc and leaves them to the caller, so they need free
// rather than delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Property lengths are requested in 32-bit units, so this reads up to 65536 entries, or 256 KiB; a
// longer list is cut off there.
constexpr uint32_t maxListedWindows = 1 << 16;
constexpr uint32_t ewmhSourceUserAction = 2;

// The 32-bit values of a property, or nothing when it is missing or not of the expected kind.
std::vector<uint32_t> values32(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
    // A missing property still gets a reply, with type None and format 0, so this test covers it
    // along with failed requests and wrong types.
    if (!reply || reply->type != type || reply->format != 32) return {};
    const int bytes = xcb_get_property_value_length(reply);
    if (bytes <= 0 || bytes % 4 != 0) return {};
    std::vector<uint32_t> values(static_cast<std::size_t>(bytes) / 4);
    std::memcpy(values.data(), xcb_get_property_value(reply), values.size() * 4);
    return values;
}

xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type, uint32_t maxCount) {
    return xcb_get_property(c, 0, window, property, type, 0, maxCount);
}

Reply<xcb_get_property_reply_t> replyTo(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    // A failed request, say for a window destroyed meanwhile, yields null. Without an error
    // pointer xcb frees the error itself.
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
}

std::string localHostName() {
    std::array<char, 256> buffer{};
    // A truncated name may come back without a terminator, so the last byte of the zeroed buffer
    // is kept out of reach. An empty result switches off the host comparison in madeOnThisMachine.
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return {};
    return buffer.data();
}

}  // namespace

void X11WindowCloser::Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

X11WindowCloser X11WindowCloser::connect(const char* displayName) {
    return X11WindowCloser(xcb_connect(displayName, nullptr), localHostName());
}

X11WindowCloser::X11WindowCloser(xcb_connection_t* connection, std::string hostName)
    : connection_(connection), hostName_(std::move(hostName)) {
    if (!isConnected()) return;
    const std::array<std::pair<Atom*, const char*>, 9> names{{
        {&atoms_.netClientList, "_NET_CLIENT_LIST"},
        {&atoms_.netWmPid, "_NET_WM_PID"},
        {&atoms_.netCloseWindow, "_NET_CLOSE_WINDOW"},
        {&atoms_.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&atoms_.netSupported, "_NET_SUPPORTED"},
        {&atoms_.wmProtocols, "WM_PROTOCOLS"},
        {&atoms_.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&atoms_.wmState, "WM_STATE"},
        {&atoms_.wmClientMachine, "WM_CLIENT_MACHINE"},
    }};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [atom, name] : names) {
        cookies.push_back(
            xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_.get(), cookies[i], nullptr));
        if (reply) *names[i].first = reply->atom;
    }
    // The server creates names it doesn't know, so a missing atom points to a failed request.
    // closeWindowsOf then refuses to do anything, as the property lookups depend on these atoms.
    atomsReady_ = std::all_of(names.begin(), names.end(),
                              [](const auto& entry) { return *entry.first != 0; });
}

X11WindowCloser::X11WindowCloser(X11WindowCloser&&) noexcept = default;
X11WindowCloser& X11WindowCloser::operator=(X11WindowCloser&&) noexcept = default;
X11WindowCloser::~X11WindowCloser() = default;

bool X11WindowCloser::isConnected() const {
    // A failed xcb_connect still returns a connection object, in an error state, so checking the
    // pointer alone would not be enough.
    return connection_ && xcb_connection_has_error(connection_.get()) == 0;
}

bool X11WindowCloser::closeWindowsOf(const std::vector<pid_t>& pids) {
    std::vector<pid_t> wanted;
    // Zero and negative numbers name no single process: {0, -1, 42} leaves {42}.
    std::copy_if(pids.begin(), pids.end(), std::back_inserter(wanted),
                 [](pid_t pid) { return pid > 0; });
    if (wanted.empty() || !isConnected() || !atomsReady_) return false;
    // withPid looks pids up by binary search, so they must be in order before they are passed
    // down.
    std::sort(wanted.begin(), wanted.end());
    bool sent = false;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())); screens.rem;
         xcb_screen_next(&screens)) {
        // The call stands to the left of the || so that it runs for each screen; the other way
        // round, one success would skip the remaining screens.
        sent = closeWindowsUnder(screens.data->root, wanted) || sent;
    }
    discardEvents();
    return sent;
}

bool X11WindowCloser::closeWindowsUnder(Window root, const std::vector<pid_t>& pids) {
    const bool ewmh = hasLiveWindowManager(root);
    // A live manager may lack _NET_CLOSE_WINDOW. Its client list is still used then, but each
    // client is asked directly.
    const bool viaWindowManager = ewmh && supports(root, atoms_.netCloseWindow);
    bool sent = false;
    for (Window window : windowsOf(root, ewmh, pids)) {
        const bool asked =
            viaWindowManager ? askWindowManagerToClose(root, window) : askClientToClose(window);
        sent = sent || asked;
    }
    return sent;
}

// A live EWMH window manager names a child window that names itself; a stale property left
// by a manager that has gone fails that check.
bool X11WindowCloser::hasLiveWindowManager(Window root) {
    const auto named = property32(root, atoms_.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (named.empty()) return false;
    // If the root names window 0x400001, that window's own property must hold 0x400001 too. A
    // destroyed window gives an empty result and fails.
    const auto confirmed = property32(named[0], atoms_.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
    return !confirmed.empty() && confirmed[0] == named[0];
}

bool X11WindowCloser::supports(Window root, Atom hint) {
    const auto supported = property32(root, atoms_.netSupported, XCB_ATOM_ATOM, maxListedWindows);
    return std::find(supported.begin(), supported.end(), hint) != supported.end();
}

std::vector<X11WindowCloser::Window> X11WindowCloser::windowsOf(Window root, bool ewmh,
                                                                const std::vector<pid_t>& pids) {
    if (ewmh) {
        const auto clients =
            property32(root, atoms_.netClientList, XCB_ATOM_WINDOW, maxListedWindows);
        // The manager only lists the windows it manages, so no further filter is needed.
        if (!clients.empty()) return withPid(clients, pids);
    }
    // Also reached under a live manager when its client list is empty or can't be read.
    return topLevelWindowsOf(root, pids);
}

// Without a client list: the root's children, and for reparenting managers the children of
// each frame. Hidden helper windows that also carry the pid are left out.
std::vector<X11WindowCloser::Window> X11WindowCloser::topLevelWindowsOf(
    Window root, const std::vector<pid_t>& pids) {
    const auto children = childrenOf({root});
    if (children.empty()) return {};
    auto found = withPid(children[0], pids);
    std::vector<Window> frames;
    // Both ranges must be sorted: childrenOf sorts, and withPid keeps that order. With children
    // {3, 5, 9} and a match on 5, the frames to look into are {3, 9}.
    std::set_difference(children[0].begin(), children[0].end(), found.begin(), found.end(),
                        std::back_inserter(frames));
    for (const auto& inside : childrenOf(frames)) {
        const auto more = withPid(inside, pids);
        found.insert(found.end(), more.begin(), more.end());
    }
    std::erase_if(found, [this](Window window) { return !isTopLevelClient(window); });
    return found;
}

bool X11WindowCloser::isTopLevelClient(Window window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_.get(), xcb_get_window_attributes(connection_.get(), window), nullptr));
    // Override-redirect windows, such as menus and tooltips, bypass the window manager and are not
    // an app's main windows.
    if (!attributes || attributes->override_redirect) return false;
    // This also accepts a window that is itself mapped but sits inside an unmapped parent, which X
    // calls unviewable.
    if (attributes->map_state != XCB_MAP_STATE_UNMAPPED) return true;
    // An iconified window is unmapped but still carries the state its manager gave it.
    const auto state = replyTo(
        connection_.get(),
        requestProperty(connection_.get(), window, atoms_.wmState, XCB_GET_PROPERTY_TYPE_ANY, 2));
    // Its presence is enough, whatever the state says; a missing property has length 0.
    return state && xcb_get_property_value_length(state.get()) > 0;
}

// Keeps the windows whose _NET_WM_PID is one of `pids` (sorted) and that were made on this
// machine: a client of another host may carry the same number.
std::vector<X11WindowCloser::Window> X11WindowCloser::withPid(const std::vector<Window>& windows,
                                                              const std::vector<pid_t>& pids) {
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (Window window : windows) {
        cookies.push_back(
            requestProperty(connection_.get(), window, atoms_.netWmPid, XCB_ATOM_CARDINAL, 2));
    }
    std::vector<Window> matching;
    // Each cookie is redeemed, matching or not, since xcb would hold on to an unclaimed reply.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto reply = replyTo(connection_.get(), cookies[i]);
        // Asking for two values exposes a malformed list, which names no single process.
        const auto owner = values32(reply.get(), XCB_ATOM_CARDINAL);
        // The property is unsigned but pid_t is signed; the bound keeps a value such as 4294967295
        // from becoming -1 in the cast.
        if (owner.size() == 1 && owner[0] <= static_cast<uint32_t>(INT32_MAX) &&
            std::binary_search(pids.begin(), pids.end(), static_cast<pid_t>(owner[0])))
            matching.push_back(windows[i]);
    }
    // Each host check waits for a round trip of its own, so it runs only on windows that passed
    // the pid test.
    std::erase_if(matching, [this](Window window) { return !madeOnThisMachine(window); });
    return matching;
}

bool X11WindowCloser::madeOnThisMachine(Window window) {
    // The length of 64 counts 32-bit units, so up to 256 bytes of the name are read.
    const auto reply = replyTo(connection_.get(),
                               requestProperty(connection_.get(), window, atoms_.wmClientMachine,
                                               XCB_GET_PROPERTY_TYPE_ANY, 64));
    // A window that doesn't name its machine counts as local, so clients that leave the property
    // unset can still be asked.
    if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0)
        return true;
    std::string machine(static_cast<const char*>(xcb_get_property_value(reply.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    while (!machine.empty() && machine.back() == '\0') machine.pop_back();
    // Names must match in full: "desk" and "desk.lan" count as different machines. If our own name
    // is unknown, every window passes.
    return hostName_.empty() || machine == hostName_;
}

std::vector<std::vector<X11WindowCloser::Window>> X11WindowCloser::childrenOf(
    const std::vector<Window>& parents) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(parents.size());
    for (Window parent : parents) cookies.push_back(xcb_query_tree(connection_.get(), parent));
    std::vector<std::vector<Window>> children;
    for (const auto& cookie : cookies) {
        Reply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection_.get(), cookie, nullptr));
        if (!reply) {
            // The empty list keeps the result in step with `parents`, index by index.
            children.emplace_back();
            continue;
        }
        const xcb_window_t* first = xcb_query_tree_children(reply.get());
        // The ids lie inside the reply, so they are copied out before it is freed.
        std::vector<Window> list(first, first + xcb_query_tree_children_length(reply.get()));
        // The server lists children in stacking order, but topLevelWindowsOf needs ascending ids
        // for its set difference.
        std::sort(list.begin(), list.end());
        children.push_back(std::move(list));
    }
    return children;
}

bool X11WindowCloser::askWindowManagerToClose(Window root, Window window) {
    const uint32_t data[5] = {XCB_CURRENT_TIME, ewmhSourceUserAction, 0, 0, 0};
    // The message goes to the root, where these masks deliver it to the window manager; the
    // event's window field tells it which window to close.
    return sendClientMessage(
        root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
        atoms_.netCloseWindow, data);
}

// ICCCM: only a client that lists WM_DELETE_WINDOW in WM_PROTOCOLS expects the message.
bool X11WindowCloser::askClientToClose(Window window) {
    const auto protocols = property32(window, atoms_.wmProtocols, XCB_ATOM_ATOM, 64);
    if (std::find(protocols.begin(), protocols.end(), atoms_.wmDeleteWindow) == protocols.end())
        return false;
    const uint32_t data[5] = {atoms_.wmDeleteWindow, XCB_CURRENT_TIME, 0, 0, 0};
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    return sendClientMessage(window, XCB_EVENT_MASK_NO_EVENT, window, atoms_.wmProtocols, data);
}

bool X11WindowCloser::sendClientMessage(Window destination, uint32_t eventMask, Window window,
                                        Atom type, const uint32_t (&data)[5]) {
    // The server takes exactly 32 bytes, the size of this struct; zeroing it leaves no stray
    // values in the fields not set below.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(std::begin(data), std::end(data), event.data.data32);
    const auto cookie = xcb_send_event_checked(connection_.get(), 0, destination, eventMask,
                                               reinterpret_cast<const char*>(&event));
    // Waiting for the check here reveals a window that has vanished, which then counts as not
    // asked. A broken connection yields no error object, hence the second test.
    Reply<xcb_generic_error_t> error(xcb_request_check(connection_.get(), cookie));
    return !error && isConnected();
}

std::vector<uint32_t> X11WindowCloser::property32(Window window, Atom property, Atom type,
                                                  uint32_t maxCount) {
    const auto reply = replyTo(
        connection_.get(), requestProperty(connection_.get(), window, property, type, maxCount));
    return values32(reply.get(), type);
}

// Nothing here selects events; this only drops anything the server might still queue.
void X11WindowCloser::discardEvents() {
    // The poll doesn't block: it returns null once the queue is empty, which ends the loop, and
    // each event is freed at the end of its pass.
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
    }
}

}  // namespace yipp
