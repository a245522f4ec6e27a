/*
 * Runs X11WindowCloser against a virtual X display, with real client processes whose exit shows
 * whether a request to close reached them. The fixture's own connection, x_, creates, moves and
 * decorates windows independently of the closer's connection. Two routes are covered: with no
 * window manager the closer walks the window tree and sends WM_DELETE_WINDOW itself, and under
 * openbox it leaves the closing to the manager. A true answer means only that a window was asked,
 * so the tests wait for the client's exit separately.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <functional>

#include "app/desktop/closers/x11_window_closer.hpp"
#include "tests/support/spawned_process.hpp"
#include "tests/support/test_display.hpp"

namespace yipp {
namespace {

using testing::DisplayConnection;
using testing::SpawnedProcess;
using testing::VirtualDisplay;

// An empty status means that no exit was seen in time. Death by a signal fails WIFEXITED, so only
// a normal exit with code 0 passes.
bool exitedCleanly(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    // A null value removes the variable for the scope. The old value is copied first, because
    // setenv may invalidate the pointer that getenv returned.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty old_ means the variable did not exist before, so it is removed again, not set to an
    // empty string.
    ~ScopedEnvironment() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

// GoogleTest builds a new fixture for each test, so every test has a display of its own and no
// windows or root properties carry over. x_ is declared after display_ and is therefore closed
// before the display goes.
class X11WindowCloserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the bodies can use x_
        // without checking it.
        if (!display_.isRunning())
            GTEST_SKIP() << "Xvfb could not start: no X server to close windows on";
        x_ = std::make_unique<DisplayConnection>(display_.name());
        ASSERT_TRUE(x_->isConnected());
    }

    // A child with one window, started and mapped; null when it failed to show its window.
    std::unique_ptr<SpawnedProcess> startClient(std::vector<std::string> flags = {}) {
        flags.insert(flags.begin(), YIPP_TEST_WINDOW_CLIENT);
        auto client = std::make_unique<SpawnedProcess>(flags, display_.name());
        // Without waiting for this line, the closer could search before the window exists and
        // answer false.
        if (!client->started() || !client->waitForLine("ready")) return nullptr;
        return client;
    }

    X11WindowCloser closer() { return X11WindowCloser::connect(display_.name().c_str()); }

    VirtualDisplay display_;
    std::unique_ptr<DisplayConnection> x_;
};

TEST_F(X11WindowCloserTest, WithoutWindowManagerSendsDeleteWindowToTheClient) {
    auto client = startClient();
    ASSERT_TRUE(client);
    // connect() without an argument finds its server through DISPLAY, so the variable must be set
    // before the call.
    ScopedEnvironment display("DISPLAY", display_.name().c_str());
    auto fromEnvironment = X11WindowCloser::connect();
    ASSERT_TRUE(fromEnvironment.isConnected());

    EXPECT_TRUE(fromEnvironment.closeWindowsOf({client->pid()}));
    EXPECT_TRUE(exitedCleanly(client->waitForExit()));
}

TEST_F(X11WindowCloserTest, AsksTheWindowsOfEveryProcessOfTheAppInOneRequest) {
    auto first = startClient();
    auto second = startClient();
    ASSERT_TRUE(first && second);
    // This test process has no window here; its pid in the middle must neither end the search
    // early nor turn the answer false.
    EXPECT_TRUE(closer().closeWindowsOf({first->pid(), ::getpid(), second->pid()}));
    EXPECT_TRUE(exitedCleanly(first->waitForExit()));
    EXPECT_TRUE(exitedCleanly(second->waitForExit()));
}

TEST_F(X11WindowCloserTest, FindsAClientInsideAFrame) {
    auto client = startClient();
    ASSERT_TRUE(client);
    auto closerOfTest = closer();
    // The client's window is the only child of the root besides the frame.
    const xcb_window_t frame = x_->createWindow(x_->root(), true);
    xcb_window_t window = XCB_WINDOW_NONE;
    for (xcb_window_t child : x_->children(x_->root())) {
        if (child != frame) window = child;
    }
    ASSERT_NE(window, XCB_WINDOW_NONE);
    // The client's window is now a grandchild of the root, so looking at the root's direct
    // children would find only the frame, which carries no pid.
    x_->reparent(window, frame);

    EXPECT_TRUE(closerOfTest.closeWindowsOf({client->pid()}));
    EXPECT_TRUE(exitedCleanly(client->waitForExit()));
}

TEST_F(X11WindowCloserTest, LeavesAloneWindowsItMustNotClose) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
    };
    // The first client offers no protocol by which it could be asked. The second has a matching
    // pid, but a pid means something only on its own machine, so the same number elsewhere is
    // another process.
    const Case cases[] = {
        {"client without WM_DELETE_WINDOW", {"--no-delete-protocol"}},
        {"client of another machine", {"--machine", "elsewhere.invalid"}},
    };
    auto closerOfTest = closer();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto client = startClient(testCase.flags);
        ASSERT_TRUE(client);
        EXPECT_FALSE(closerOfTest.closeWindowsOf({client->pid()}));
        // The short wait gives a request sent by mistake time to take effect; no status means the
        // client is still running.
        EXPECT_FALSE(client->waitForExit(std::chrono::milliseconds(100)));
    }
}

TEST_F(X11WindowCloserTest, AnswersFalseForProcessesWithoutWindows) {
    auto client = startClient();
    ASSERT_TRUE(client);
    auto closerOfTest = closer();
    // The first pid is real but has no window; zero and minus one do not name a single process.
    // All must get a plain false and leave the client alone.
    for (pid_t pid : {::getpid(), pid_t{0}, pid_t{-1}})
        EXPECT_FALSE(closerOfTest.closeWindowsOf({pid})) << pid;
    EXPECT_FALSE(client->waitForExit(std::chrono::milliseconds(100)));
}

// Windows of this test process with damaged or unusual properties: none may crash the closer,
// and only a well-formed, visible window with WM_DELETE_WINDOW is asked to close.
TEST_F(X11WindowCloserTest, CopesWithOddWindowProperties) {
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    const xcb_atom_t deleteWindow = x_->atom("WM_DELETE_WINDOW");
    const std::string pidText = std::to_string(pid);
    struct Case {
        const char* name;
        bool mapped;
        // Sets the window's properties after it is created and before the closer is asked.
        std::function<void(DisplayConnection&, xcb_window_t)> decorate;
        bool expected;
    };
    auto withPid = [pid](DisplayConnection& x, xcb_window_t w) {
        x.setProperty32(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, {pid});
    };
    auto withDelete = [&](DisplayConnection& x, xcb_window_t w) {
        x.setProperty32(w, "WM_PROTOCOLS", XCB_ATOM_ATOM, {deleteWindow});
    };
    const Case cases[] = {
        {"well-formed", true, [&](auto& x, auto w) { withPid(x, w), withDelete(x, w); }, true},
        {"unmapped helper window", false, [&](auto& x, auto w) { withPid(x, w), withDelete(x, w); },
         false},
        {"pid as text", true,
         [&](auto& x, auto w) {
             // A four-digit pid such as 4242 fills four bytes as text, just as one 32-bit value
             // would, so length alone cannot tell them apart; type and format must be checked.
             x.setProperty(w, "_NET_WM_PID", XCB_ATOM_STRING, 8, pidText.data(),
                           uint32_t(pidText.size()));
             withDelete(x, w);
         },
         false},
        {"pid of 16 bits", true,
         [&](auto& x, auto w) {
             // The low half goes first: pid 70000 becomes 4464 and 1. On a little-endian machine
             // these are the same bytes as the 32-bit value, so only the format of 16 gives the
             // property away.
             const uint16_t half[2] = {uint16_t(pid & 0xFFFF), uint16_t(pid >> 16)};
             x.setProperty(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, 16, half, 2);
             withDelete(x, w);
         },
         false},
        {"empty pid", true,
         [&](auto& x, auto w) {
             // The property exists with the right type but holds no value, so reading a first
             // element would run past its data.
             x.setProperty32(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, {});
             withDelete(x, w);
         },
         false},
        {"two pids", true,
         [&](auto& x, auto w) {
             // Both values match, yet a pid property must hold exactly one, so the window is
             // passed over.
             x.setProperty32(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, {pid, pid});
             withDelete(x, w);
         },
         false},
        {"pid typed as an atom", true,
         [&](auto& x, auto w) {
             x.setProperty32(w, "_NET_WM_PID", XCB_ATOM_ATOM, {pid});
             withDelete(x, w);
         },
         false},
        {"protocols typed as cardinals", true,
         [&](auto& x, auto w) {
             withPid(x, w);
             // The right atom under the wrong type does not count as support for WM_DELETE_WINDOW.
             x.setProperty32(w, "WM_PROTOCOLS", XCB_ATOM_CARDINAL, {deleteWindow});
         },
         false},
        {"protocols of 8 bits", true,
         [&](auto& x, auto w) {
             withPid(x, w);
             // Seven bytes are one 32-bit atom and three bytes over, so the data cannot be read as
             // a list of atoms.
             x.setProperty(w, "WM_PROTOCOLS", XCB_ATOM_ATOM, 8, "abcdefg", 7);
         },
         false},
        {"machine name of 32 bits", true,
         [&](auto& x, auto w) {
             withPid(x, w), withDelete(x, w);
             // A machine name in the wrong format counts as no name, not as a foreign machine, so
             // this window is still asked to close.
             x.setProperty32(w, "WM_CLIENT_MACHINE", XCB_ATOM_STRING, {1, 2, 3});
         },
         true},
    };
    // One closer serves all the cases, so a damaged property must not upset its connection for
    // those that follow.
    auto closerOfTest = closer();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const xcb_window_t window = x_->createWindow(x_->root(), testCase.mapped);
        testCase.decorate(*x_, window);
        EXPECT_EQ(closerOfTest.closeWindowsOf({::getpid()}), testCase.expected);
        // These windows belong to the test itself and do not vanish when asked to close. Left in
        // place, the well-formed first one would turn every later false case true.
        x_->destroyWindow(window);
    }
}

// Leftovers of a window manager that has gone, or root properties of the wrong kind, must not
// stop the closer from finding the client by walking the tree.
TEST_F(X11WindowCloserTest, CopesWithOddRootProperties) {
    const xcb_window_t root = x_->root();
    // Keeps the id of a window that no longer exists; a request about it makes the X server answer
    // with an error, which the closer has to survive.
    const xcb_window_t gone = x_->createWindow(root, false);
    x_->destroyWindow(gone);
    // Exists but lacks a _NET_SUPPORTING_WM_CHECK of its own, so it cannot confirm that a manager
    // is running.
    const xcb_window_t silent = x_->createWindow(root, false);
    const xcb_window_t checkWindow = x_->createWindow(root, false);
    // The check window names itself, which is how a running manager confirms the root's entry.
    x_->setProperty32(checkWindow, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {checkWindow});
    struct Case {
        const char* name;
        std::function<void(DisplayConnection&)> decorate;
    };
    const Case cases[] = {
        {"check of 8 bits",
         [&](auto& x) {
             // Four bytes have the length of one window id, so only the format shows that this is
             // not one.
             x.setProperty(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 8, "abcd", 4);
         }},
        {"check naming a window that is gone",
         [&](auto& x) {
             x.setProperty32(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {gone});
         }},
        {"check naming a window that does not confirm",
         [&](auto& x) {
             x.setProperty32(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {silent});
         }},
        {"client list of the wrong type",
         [&](auto& x) {
             // Here the check itself holds, so the closer gets as far as the other two properties.
             // Both are typed as cardinals, where windows and atoms belong, and the client must
             // still be found through the tree.
             x.setProperty32(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {checkWindow});
             x.setProperty32(root, "_NET_CLIENT_LIST", XCB_ATOM_CARDINAL, {1, 2, 3});
             x.setProperty32(root, "_NET_SUPPORTED", XCB_ATOM_CARDINAL,
                             {x.atom("_NET_CLOSE_WINDOW")});
         }},
    };
    auto closerOfTest = closer();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.decorate(*x_);
        auto client = startClient();
        ASSERT_TRUE(client);
        EXPECT_TRUE(closerOfTest.closeWindowsOf({client->pid()}));
        EXPECT_TRUE(exitedCleanly(client->waitForExit()));
        for (const char* property :
             {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_NET_SUPPORTED"}) {
            // All three are removed even if the case set only one, so the next case does not
            // inherit a root property from this one.
            x_->deleteProperty(root, property);
        }
    }
}

// Openbox starts after the client has mapped its window and takes it over as it starts: a
// window mapped while a manager is still starting may never be managed.
class X11WindowCloserUnderOpenboxTest : public X11WindowCloserTest {
protected:
    void TearDown() override {
        // Null when the test was skipped or its client never started. Stopping here ends openbox
        // while its display is still running.
        if (openbox_) openbox_->stop();
    }

    std::unique_ptr<SpawnedProcess> startManagedClient(std::vector<std::string> flags = {}) {
        auto client = startClient(std::move(flags));
        if (!client) return nullptr;
        openbox_ = std::make_unique<SpawnedProcess>(
            std::vector<std::string>{"openbox", "--sm-disable"}, display_.name());
        // The client list on the root is the sign that openbox has begun managing windows; asking
        // earlier could take the route without a manager.
        if (!openbox_->started() || !x_->waitForRootWindowProperty("_NET_CLIENT_LIST"))
            return nullptr;
        return client;
    }

    std::unique_ptr<SpawnedProcess> openbox_;
};

TEST_F(X11WindowCloserUnderOpenboxTest, AsksTheWindowManagerToClose) {
    auto client = startManagedClient();
    ASSERT_TRUE(client) << "openbox did not take over the client's window";
    EXPECT_TRUE(closer().closeWindowsOf({client->pid()}));
    EXPECT_TRUE(exitedCleanly(client->waitForExit()));
}

// Only the manager's route reaches a client without WM_DELETE_WINDOW: openbox then ends the
// client's connection, as its close button would.
TEST_F(X11WindowCloserUnderOpenboxTest, LeavesTheWayOfClosingToTheWindowManager) {
    auto client = startManagedClient({"--no-delete-protocol"});
    ASSERT_TRUE(client) << "openbox did not take over the client's window";
    EXPECT_TRUE(closer().closeWindowsOf({client->pid()}));
    // Only the exit counts here, not its status: a client that loses its connection need not end
    // with code 0.
    EXPECT_TRUE(client->waitForExit());
}

TEST_F(X11WindowCloserUnderOpenboxTest, AnswersFalseForAProcessWithoutWindows) {
    auto client = startManagedClient();
    ASSERT_TRUE(client) << "openbox did not take over the client's window";
    // The managed window belongs to another process, so having a manager must not loosen the match
    // by pid.
    EXPECT_FALSE(closer().closeWindowsOf({::getpid()}));
    EXPECT_FALSE(client->waitForExit(std::chrono::milliseconds(100)));
}

// Wayland sessions and consoles have no X server: the caller falls back to SIGTERM.
TEST(X11WindowCloserWithoutDisplay, AnswersFalse) {
    {
        // Null unsets DISPLAY, and the inner scope restores it before the second half, which names
        // its display outright.
        ScopedEnvironment noDisplay("DISPLAY", nullptr);
        auto closer = X11WindowCloser::connect();
        EXPECT_FALSE(closer.isConnected());
        EXPECT_FALSE(closer.closeWindowsOf({::getpid()}));
    }
    // A named display that cannot be reached must end like a missing one: a closer that is not
    // connected and answers false without failing.
    auto closer = X11WindowCloser::connect(":4093");
    EXPECT_FALSE(closer.isConnected());
    EXPECT_FALSE(closer.closeWindowsOf({::getpid()}));
}

}  // namespace
}  // namespace yipp
