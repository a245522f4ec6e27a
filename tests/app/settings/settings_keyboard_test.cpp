// The settings window without a mouse: Tab and Shift+Tab through every control of each tab in
// reading order with a visible focus, a name and a role for each, Escape and Ctrl+W to close.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/settings/dog_settings.hpp"
#include "app/settings/settings_view.hpp"
#include "app/settings/settings_window_controller.hpp"
#include "tests/app/settings/settings_window_fixture.hpp"
#include "tests/support/keyboard_walk.hpp"

namespace yipp {
namespace {

using testing::describe;

class SettingsKeyboardTest : public testing::SettingsWindowFixture {
protected:
    // A row in each list of the Exceptions tab.
    void addExceptions() {
        // One entry of each kind: a bowl, an ignored process and a snooze that ends 900 seconds,
        // or 15 minutes, after the start time given to the store.
        settings->setBowl(Bowl::big, EntityKey::app("org.mozilla.firefox"));
        settings->alwaysIgnore(EntityKey::process("/opt/zoom/zoom"));
        settings->snooze(EntityKey::app("com.slack.Slack"), start.adding(900));
    }
};

TEST_F(SettingsKeyboardTest, TabReachesEveryControlOfEachTabInReadingOrder) {
    // Added before the window is built, so the lists have rows whose controls take part in the
    // walk.
    addExceptions();
    SettingsWindowController controller(services());
    controller.show();
    SettingsView& window = *controller.window();
    ASSERT_TRUE(testing::activate(window));
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
        SCOPED_TRACE(window.tabs()->tabText(tab).toStdString());
        window.tabs()->setCurrentIndex(tab);
        // Gives the walk a known start. The focus has to come round to the tab bar again, which is
        // why it is expected as the last stop.
        window.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const auto stops = testing::tabWalk(window);
        // Two stops are the tab bar and at least one control. This also keeps the subtraction in
        // the way back from wrapping below zero.
        ASSERT_GE(stops.size(), 2u);
        EXPECT_EQ(stops.back().widget, window.tabs()->tabBar()) << "round to the tabs again";
        for (QWidget* control : testing::reachableControls(window)) {
            EXPECT_TRUE(testing::isReached(control, stops)) << describe(control);
        }
        for (std::size_t i = 0; i < stops.size(); ++i) {
            EXPECT_TRUE(stops[i].focusShows) << describe(stops[i].widget) << " shows no focus";
            // Leaves out the last pair, because the step from the last control back to the tab bar
            // goes up the window. With 5 stops the pairs 0-1, 1-2 and 2-3 are compared, and 3-4 is
            // not.
            if (i + 2 < stops.size()) {
                EXPECT_TRUE(testing::readsAfter(window, *stops[i].widget, *stops[i + 1].widget))
                    << describe(stops[i + 1].widget) << " after " << describe(stops[i].widget);
            }
        }
        // Shift+Tab goes the same way back.
        const auto back = testing::tabWalk(window, true);
        // Equal lengths keep the indexes below in range for both lists.
        ASSERT_EQ(back.size(), stops.size());
        // With stops A, B, C and the tab bar, the way back is C, B, A and the tab bar: back[0]
        // matches stops[2], back[1] matches stops[1] and back[2] matches stops[0]. The closing tab
        // bar is not compared.
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            EXPECT_EQ(back[i].widget, stops[stops.size() - 2 - i].widget);
        }
    }
}

// The segments of a choice are one stop, as radio buttons are: the arrows move between them.
TEST_F(SettingsKeyboardTest, ArrowsMoveBetweenTheSegmentsOfAChoice) {
    SettingsWindowController controller(services());
    controller.show();
    SettingsView& window = *controller.window();
    ASSERT_TRUE(testing::activate(window));
    // The buttons have to be on the page that is showing before they can take the focus.
    window.tabs()->setCurrentWidget(window.tabs()->widget(1));
    const auto buttons = window.dog()->trayInkButtons();
    ASSERT_EQ(buttons.size(), 3u);
    buttons[0]->setFocus(Qt::TabFocusReason);
    for (QAbstractButton* button : {buttons[1], buttons[2]}) {
        // Sent to whichever widget has the focus, so each press continues from the segment the
        // previous one reached: 0 to 1, then 1 to 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), button) << describe(button);
        EXPECT_TRUE(testing::focusShows(*button)) << describe(button);
    }
    // Space chooses the focused segment, and the choice has to reach the store as well as the
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_EQ(settings->trayInk(), TrayInkChoice::dark);
}

TEST_F(SettingsKeyboardTest, EveryControlHasANameAndARole) {
    addExceptions();
    SettingsWindowController controller(services());
    controller.show();
    SettingsView& window = *controller.window();
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
        // Each page is made current before its controls are checked.
        window.tabs()->setCurrentIndex(tab);
        testing::expectNamesAndRoles(window);
    }
}

TEST_F(SettingsKeyboardTest, EscapeAndCtrlWCloseTheWindow) {
    SettingsWindowController controller(services());
    // The same controller shows the window again for each key, so this also covers opening it
    // after a close. The window is fetched anew each round.
    for (const auto& [key, modifiers] : testing::closingKeys) {
        controller.show();
        SettingsView& window = *controller.window();
        ASSERT_TRUE(testing::activate(window));
        // Falls back to the window itself when no widget has the focus, since the key press needs
        // a receiver.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key,
                        modifiers);
        EXPECT_FALSE(window.isVisible()) << QKeySequence(key | modifiers).toString().toStdString();
    }
}

}  // namespace
}  // namespace yipp
