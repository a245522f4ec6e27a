// The tray's colours read from a tray manager window on a real X display (Xvfb).
#include <gtest/gtest.h>

#include "app/desktop/tray/tray_panel_hints.hpp"
#include "tests/support/qt_on_display.hpp"
#include "tests/support/test_display.hpp"

namespace yipp {
namespace {

// Walks one tray through its life: absent, coloured but not in charge, in charge, then in charge
// without colours. The display is declared first so that it outlives Qt and the tray's connection.
TEST(TrayPanelHintsOnX11, ReadsTheForegroundOfTheTrayManagerOnlyWhileThereIsOne) {
    testing::VirtualDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "Xvfb could not start";
    testing::QtOnDisplay qt(display.name());
    testing::DisplayConnection tray(display.name());
    ASSERT_TRUE(tray.isConnected());
    EXPECT_EQ(readTrayPanelHints().trayForeground, std::nullopt) << "no tray manager";

    const xcb_window_t manager = tray.createWindow(tray.root(), false);
    tray.setProperty32(manager, "_NET_SYSTEM_TRAY_COLORS", XCB_ATOM_CARDINAL,
                       {0xffff, 0xffff, 0xffff, 0xffff, 0, 0, 0xffff, 0x8000, 0, 0, 0xffff, 0});
    EXPECT_EQ(readTrayPanelHints().trayForeground, std::nullopt) << "not yet the manager";

    // Owning this selection is what makes the window the manager of screen 0; the colours set on
    // it earlier count only from here.
    tray.ownSelection(manager, "_NET_SYSTEM_TRAY_S0");
    EXPECT_EQ(readTrayPanelHints().trayForeground, QColor(255, 255, 255));

    // The window still owns the selection, so only the missing property can empty the answer.
    tray.deleteProperty(manager, "_NET_SYSTEM_TRAY_COLORS");
    EXPECT_EQ(readTrayPanelHints().trayForeground, std::nullopt) << "a tray that tells nothing";
}

}  // namespace
}  // namespace yipp
