// The panel on a real X display (Xvfb): what it tells the window manager.
#include <gtest/gtest.h>

#include "app/popover/popover_panel.hpp"
#include "tests/support/qt_on_display.hpp"
#include "tests/support/test_display.hpp"

namespace yipp {
namespace {

using testing::transientFor;

// Shows, moves, hides and shows a panel again, checking after each stage that its X window names
// no transient parent. The virtual display must run before Qt is started on it, and settle() comes
// before each reading so that pending window work is done. Without Xvfb the test is skipped.
TEST(PopoverPanelOnX11, NamesNoTransientParentAfterAnyShow) {
    testing::VirtualDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "Xvfb could not start";
    testing::QtOnDisplay qt(display.name());
    xcb_connection_t* c = testing::QtOnDisplay::connection();
    ASSERT_NE(c, nullptr);

    PopoverPanel panel(false);
    panel.setContent(new QWidget, QSize(300, 200));
    panel.setCardGeometry(QRect(300, 30, 300, 200));
    panel.show();
    testing::settle();
    const auto window = static_cast<xcb_window_t>(panel.winId());
    EXPECT_EQ(transientFor(c, window), std::nullopt) << "first show";

    panel.setCardGeometry(QRect(280, 30, 320, 180));
    testing::settle();
    EXPECT_EQ(transientFor(c, window), std::nullopt) << "placed again";

    // Hiding and showing without settling between them checks a quick reopening.
    panel.hide();
    panel.show();
    testing::settle();
    EXPECT_EQ(transientFor(c, window), std::nullopt) << "shown again";
}

}  // namespace
}  // namespace yipp
