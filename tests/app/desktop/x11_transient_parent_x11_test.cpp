// Qt's hidden transient parent, taken away on a real X display (Xvfb).
#include <gtest/gtest.h>

#include <QWidget>

#include "app/desktop/x11_transient_parent.hpp"
#include "tests/support/qt_on_display.hpp"
#include "tests/support/test_display.hpp"

namespace yipp {
namespace {

using testing::transientFor;

bool isViewable(xcb_connection_t* c, xcb_window_t window) {
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

TEST(HiddenTransientParent, GoesFromParentlessWindowsAndStaysForRealParents) {
    testing::VirtualDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "Xvfb could not start";
    testing::QtOnDisplay qt(display.name());
    xcb_connection_t* c = testing::QtOnDisplay::connection();
    ASSERT_NE(c, nullptr);

    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QWidget popup(nullptr, Qt::Popup);
    QWidget dialog(nullptr, Qt::Dialog);
    QWidget child(&owner, Qt::Dialog);
    for (QWidget* window : {&popup, &dialog, &child}) {
        window->resize(80, 60);
        window->show();
    }
    testing::settle();
    const auto windowOf = [](const QWidget& w) { return static_cast<xcb_window_t>(w.winId()); };
    // What Qt does by itself: a parentless dialog names a window that is never mapped (Qt's
    // client leader); whether a pop-up does too depends on Qt's version.
    const std::optional<xcb_window_t> hidden = transientFor(c, windowOf(dialog));
    ASSERT_TRUE(hidden.has_value());
    EXPECT_FALSE(isViewable(c, *hidden));
    EXPECT_EQ(transientFor(c, windowOf(child)), windowOf(owner));
    EXPECT_TRUE(isViewable(c, windowOf(owner)));

    for (QWidget* window : {&popup, &dialog, &child}) dropHiddenTransientParent(*window);
    testing::settle();
    EXPECT_EQ(transientFor(c, windowOf(popup)), std::nullopt);
    EXPECT_EQ(transientFor(c, windowOf(dialog)), std::nullopt);
    EXPECT_EQ(transientFor(c, windowOf(child)), windowOf(owner)) << "a real parent stays";
}

}  // namespace
}  // namespace yipp
