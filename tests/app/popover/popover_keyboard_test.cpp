// The panel without a mouse: Tab and Shift+Tab go through every control in reading order, each
// drawn differently while it has the focus; Up and Down move between rows; Return and Space
// press; Escape closes the panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include "app/popover/popover_panel.hpp"
#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::PopoverRig;

// Names a widget for comparisons and failure messages: its accessible name first, then a button's
// text, then its class, so that a control with neither name nor text still shows what kind it is.
QString spoken(const QWidget* widget) {
    if (!widget) return QStringLiteral("(none)");
    if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return QStringLiteral("(unnamed ") + widget->metaObject()->className() + ")";
}

class PopoverKeyboard : public ::testing::Test {
protected:
    PopoverRig popover;
    // Declared after the rig and so destroyed before it: the view in the panel's card refers to
    // the rig's coordination and Alt monitor, which must outlive it.
    PopoverPanel panel{false};

    void SetUp() override {
        QCursor::setPos(QPoint(-1000, -1000));  // the pointer away: the rows are not held
        // Three rows for four apps: c, the least busy at 5 %, is folded away, which gives the "+1
        // more" button its stop.
        popover.rig.settings->setRowsShown(3);
        popover.start({appWithMembers("pair", {30, 20}), app("a", 20), app("b", 10), app("c", 5)},
                      testing::calmMachine());
        PopoverView& view = popover.open();
        view.setParent(nullptr);
        panel.setContent(&view, QSize(view.width(), view.heightForWidth(view.width())));
        panel.setCardGeometry(QRect(0, 0, view.width(), view.heightForWidth(view.width())));
        panel.show();
        panel.activateWindow();
        PopoverRig::settle();
    }
    void TearDown() override {
        panel.hide();
        // Giving up the pointer without deleting keeps the view from being deleted twice, once by
        // the card and once by the rig.
        popover.view.release();  // the panel's card owns it now
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Before the first Tab there may be no focused widget; the key then goes to the view
        // itself.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : popover.view.get(), static_cast<Qt::Key>(key), modifiers);
        PopoverRig::settle();
    }
    QString focused() const { return spoken(QApplication::focusWidget()); }
    EntityRow& row(const std::string& bundleID) {
        return *popover.view->row(EntityKey::app(bundleID));
    }
};

TEST_F(PopoverKeyboard, TabReachesEveryControlInReadingOrderEachWithAVisibleFocus) {
    // The switch is one stop, as a group of radio buttons: its arrows move between CPU and Memory.
    const QStringList order{"CPU",           "Show processes",
                            "Quit pair",     "More actions for pair",
                            "Quit a",        "More actions for a",
                            "Quit b",        "More actions for b",
                            "+1 more\u2026", "Pause",
                            "Mute bark",     "Settings\u2026"};
    QStringList reached;
    std::vector<QWidget*> controls;
    std::vector<QImage> focusedLooks;
    // Twelve stops, each pictured while it has the focus. a and b have one process each, so
    // neither adds a "Show processes" stop.
    for (qsizetype step = 0; step < order.size(); ++step) {
        press(Qt::Key_Tab);
        reached << focused();
        controls.push_back(QApplication::focusWidget());
        focusedLooks.push_back(controls.back()->grab().toImage());
    }
    EXPECT_EQ(reached, order);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "CPU") << "round again";
    // Starts at 1 because the thirteenth Tab put the focus back on CPU, whose picture would now
    // match its focused one.
    for (std::size_t index = 1; index < controls.size(); ++index) {
        EXPECT_NE(controls[index]->grab().toImage(), focusedLooks[index])
            << spoken(controls[index]).toStdString() << " shows no focus";
    }

    // Going back can arrive as a key of its own or as Tab with Shift, and both must step back by
    // one.
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), "Settings\u2026");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "Mute bark");
}

TEST_F(PopoverKeyboard, UpAndDownMoveBetweenRowsKeepingTheKindOfControl) {
    row("pair").expandButton().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), "Quit a") << "a has no processes to show";
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), "Quit b");
    // b is the last row shown, as c is folded away, so Down has nowhere to go.
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), "Quit b") << "the last row holds";
    row("b").moreButton().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), "More actions for a");

    popover.view->sortButton(SortResource::cpu).setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), "Memory") << "the switch's arrows stay its own";
}

TEST_F(PopoverKeyboard, ReturnAndSpacePressAndEscapeClosesThePanel) {
    row("a").quitButton().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_NE(row("a").status(), nullptr) << "Return quits a";
    row("b").quitButton().setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_NE(row("b").status(), nullptr) << "Space quits b";
    EXPECT_EQ(row("pair").status(), nullptr);

    QSignalSpy cancelled(&panel, &PopoverPanel::cancelled);
    // The key goes to the focused control, not to the panel, so the signal shows that Escape gets
    // through to it.
    press(Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
}

}  // namespace
}  // namespace yipp
