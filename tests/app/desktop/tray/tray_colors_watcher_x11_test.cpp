// The XEmbed tray's colours followed on a real X display (Xvfb), as a tray manager changes them.
#include <gtest/gtest.h>

#include "app/desktop/tray/tray_colors_watcher.hpp"
#include "app/desktop/tray/tray_panel_hints.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/qt_on_display.hpp"
#include "tests/support/test_display.hpp"

namespace yipp {
namespace {

// Four colours of red, green and blue, each channel 16 bits wide, with the text colour first.
// White text, 0xffff three times, is read back below as 255, 255, 255.
const std::vector<uint32_t> lightText{0xffff, 0xffff, 0xffff, 0xffff, 0,      0,
                                      0xffff, 0x8000, 0,      0,      0xffff, 0};
const std::vector<uint32_t> darkText{0x2000, 0x2000, 0x2000, 0xffff, 0,      0,
                                     0xffff, 0x8000, 0,      0,      0xffff, 0};

TEST(TrayColorsWatcherOnX11, SaysWhenTheManagerChangesItsColoursOrTheTrayChangesHands) {
    testing::VirtualDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "Xvfb could not start";
    testing::QtOnDisplay qt(display.name());
    testing::DisplayConnection tray(display.name());
    ASSERT_TRUE(tray.isConnected());
    const xcb_window_t manager = tray.createWindow(tray.root(), false);
    // Set before the watcher exists, so these colours are its starting point and not a change to
    // count.
    tray.setProperty32(manager, "_NET_SYSTEM_TRAY_COLORS", XCB_ATOM_CARDINAL, darkText);
    tray.ownSelection(manager, "_NET_SYSTEM_TRAY_S0");

    TrayColorsWatcher watcher;
    int changes = 0;
    QObject::connect(&watcher, &TrayColorsWatcher::changed, [&] { ++changes; });

    tray.setProperty32(manager, "_NET_SYSTEM_TRAY_COLORS", XCB_ATOM_CARDINAL, lightText);
    ASSERT_TRUE(testing::spinUntil([&] { return changes == 1; })) << "a theme switch in the tray";
    EXPECT_EQ(readTrayPanelHints().trayForeground, QColor(255, 255, 255));

    // A property the watcher does not care about, changed just before the window goes. If it
    // counted, the total would run past 2.
    tray.setProperty32(manager, "_WM_OTHER", XCB_ATOM_CARDINAL, {1});
    tray.destroyWindow(manager);
    ASSERT_TRUE(testing::spinUntil([&] { return changes == 2; })) << "the tray went away";

    const xcb_window_t next = tray.createWindow(tray.root(), false);
    tray.setProperty32(next, "_NET_SYSTEM_TRAY_COLORS", XCB_ATOM_CARDINAL, darkText);
    // Taking the selection alone tells other clients nothing, so the announcement has to follow.
    // The colours are already in place by then, which is why the takeover counts once.
    tray.ownSelection(next, "_NET_SYSTEM_TRAY_S0");
    tray.announceManager(next, "_NET_SYSTEM_TRAY_S0");
    ASSERT_TRUE(testing::spinUntil([&] { return changes == 3; })) << "a new tray took over";
    // Shows that the watcher now follows the new window and not only the one it started with.
    tray.setProperty32(next, "_NET_SYSTEM_TRAY_COLORS", XCB_ATOM_CARDINAL, lightText);
    ASSERT_TRUE(testing::spinUntil([&] { return changes == 4; })) << "the new tray's colours";
    // Turns the loop for another 100 ms so that a surplus change could still arrive.
    testing::spinUntil([] { return false; }, 100);
    EXPECT_EQ(changes, 4) << "nothing else counts";
}

}  // namespace
}  // namespace yipp
