// The history window without a mouse: Tab and Shift+Tab through its controls in reading order
// with a visible focus, a name and a role for each, Enter on a row, Escape and Ctrl+W to close.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/history/history_chart.hpp"
#include "app/history/history_window.hpp"
#include "tests/app/history/history_fixture.hpp"
#include "tests/support/keyboard_walk.hpp"

namespace yipp {
namespace {

using testing::describe;

class HistoryKeyboardTest : public ::testing::Test {
protected:
    testing::HistoryFixture fixture;

    // The window has to be active as well as loaded, since key presses go to the focused widget.
    // The activation is the action passed to loadsAfter, so the wait for the load is already
    // listening when the window appears.
    void showLoaded(HistoryWindow& window) {
        bool active = false;
        ASSERT_TRUE(testing::loadsAfter(window, [&] { active = testing::activate(window); }));
        ASSERT_TRUE(active);
        QCoreApplication::processEvents();
    }
};

TEST_F(HistoryKeyboardTest, TabGoesThroughEveryControlInReadingOrder) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    showLoaded(window);
    // The spans are one stop, the chosen one, as radio buttons are; the arrows move between.
    QAbstractButton* day = window.findChild<QPushButton*>("span24 hours");
    ASSERT_NE(day, nullptr);
    day->setFocus(Qt::TabFocusReason);
    // The walk starts at the chosen span and ends when it comes round to it again, which is why
    // that button is the last name in the list and not the first.
    const auto stops = testing::tabWalk(window);
    std::vector<std::string> names;
    for (const auto& stop : stops) names.push_back(describe(stop.widget));
    EXPECT_EQ(names, (std::vector<std::string>{
                         "QPushButton exportHistory \"Export…\"", "yipp::HistoryChart cpuChart",
                         "yipp::HistoryChart memoryChart", "yipp::HistoryChart diskChart",
                         "QTableWidget topApps", "QPushButton span24 hours \"24 hours\""}));
    // Catches a control that can take focus but was left out of the tab order, which the fixed
    // list of names would not explain.
    for (QWidget* control : testing::reachableControls(window)) {
        EXPECT_TRUE(testing::isReached(control, stops)) << describe(control);
    }
    for (const auto& stop : stops) {
        EXPECT_TRUE(stop.focusShows) << describe(stop.widget) << " shows no focus";
    }
    const auto back = testing::tabWalk(window, true);
    ASSERT_EQ(back.size(), stops.size());
    // Backwards, the first stop is the one before the starting button. With six stops back[0]
    // matches stops[4], the table, and back[4] matches stops[0], the export button. The starting
    // button closes both walks and is left out of the comparison.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        EXPECT_EQ(back[i].widget, stops[stops.size() - 2 - i].widget);
    }
}

TEST_F(HistoryKeyboardTest, ArrowsAndSpaceChooseASpan) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    showLoaded(window);
    window.findChild<QPushButton*>("span24 hours")->setFocus(Qt::TabFocusReason);
    // The arrow moves the focus to the next span; the load that the test waits for comes with the
    // Space below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(describe(QApplication::focusWidget()), "QPushButton span7 days \"7 days\"");
    EXPECT_TRUE(testing::focusShows(*QApplication::focusWidget()));
    ASSERT_TRUE(testing::loadsAfter(
        window, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }));
    EXPECT_EQ(window.span(), HistorySpan::lastWeek);
}

TEST_F(HistoryKeyboardTest, EnterOnARowChartsThatAppAlone) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    showLoaded(window);
    QTableWidget& table = window.table();
    table.setFocus(Qt::TabFocusReason);
    // The row is looked up by name, so the test does not depend on how the table is sorted.
    const int row = table.findItems("make", Qt::MatchExactly).front()->row();
    table.setCurrentCell(row, 0);
    ASSERT_TRUE(testing::loadsAfter(window, [&] { QTest::keyClick(&table, Qt::Key_Return); }));
    EXPECT_EQ(window.alone(), testing::fixtureBuild);
}

TEST_F(HistoryKeyboardTest, EveryControlHasANameAndARole) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    showLoaded(window);
    // The button back to all apps is hidden until one app is charted alone, so this brings it into
    // the check.
    window.showAlone(testing::fixtureBuild);  // "All Apps" shows
    testing::expectNamesAndRoles(window);
}

TEST_F(HistoryKeyboardTest, EscapeAndCtrlWCloseTheWindow) {
    HistoryWindow window(fixture.services());
    // One window is closed and shown again for each key, so this also needs a reopened window to
    // load anew. No day is written here: a load ends with the loaded signal even when there is no
    // history file.
    for (const auto& [key, modifiers] : testing::closingKeys) {
        showLoaded(window);
        window.cpuChart().setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EXPECT_FALSE(window.isVisible()) << QKeySequence(key | modifiers).toString().toStdString();
    }
}

}  // namespace
}  // namespace yipp
