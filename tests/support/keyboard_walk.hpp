#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/event_loop.hpp"

namespace yipp::testing {

// Makes `window` the active window, as a click on it would, so that keys and focus reach it.
inline bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    return spinUntil([&] { return QApplication::activeWindow() == &window; });
}

// One stop of a walk with Tab: the widget and whether it looked different with the focus.
struct TabStop {
    QWidget* widget = nullptr;
    bool focusShows = false;
};

// Pixels that differ plainly between two pictures of the same size.
inline int plainlyDifferent(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int distance = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                 std::abs(p.blue() - q.blue());
            if (distance > 96) ++count;
        }
    }
    return count;
}

// Whether `widget`, which has the focus, looks plainly different without it: more than a line
// three times its short side changes, not a faint dotted frame.
inline bool focusShows(QWidget& widget) {
    const QImage focused = widget.grab().toImage();
    widget.clearFocus();
    const QImage unfocused = widget.grab().toImage();
    widget.setFocus(Qt::TabFocusReason);
    return plainlyDifferent(focused, unfocused) >= 3 * std::min(widget.width(), widget.height());
}

// The widgets that Tab (or Shift+Tab) visits in `window`, from the one after the focused
// widget round to it again.
inline std::vector<TabStop> tabWalk(QWidget& window, bool backwards = false, int most = 200) {
    std::vector<TabStop> stops;
    QWidget* first = QApplication::focusWidget();
    for (int step = 0; step < most; ++step) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : &window, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* to = QApplication::focusWidget();
        if (to == nullptr || to == from) break;
        stops.push_back(TabStop{to, focusShows(*to)});
        if (to == first) break;
    }
    return stops;
}

// Every widget of `window` a user can reach: shown, enabled and taking focus from Tab.
inline std::vector<QWidget*> reachableControls(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child->isVisibleTo(&window) && child->isEnabled() &&
            (child->focusPolicy() & Qt::TabFocus) && child->focusProxy() == nullptr) {
            controls.push_back(child);
        }
    }
    return controls;
}

// The buttons of an exclusive group a button is in: Tab stops at the chosen one and the
// arrow keys move between them, as in a group of radio buttons.
inline QList<QAbstractButton*> exclusiveGroupOf(QWidget* widget) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || !button->group() || !button->group()->exclusive()) return {};
    return button->group()->buttons();
}

// Whether Tab reaches `control`, itself or through the chosen button of its group.
inline bool isReached(QWidget* control, const std::vector<TabStop>& stops) {
    const auto group = exclusiveGroupOf(control);
    return std::any_of(stops.begin(), stops.end(), [&](const TabStop& stop) {
        return stop.widget == control ||
               group.contains(qobject_cast<QAbstractButton*>(stop.widget));
    });
}

// A widget's name for the tests' messages.
inline std::string describe(const QWidget* widget) {
    std::string text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) text += " " + widget->objectName().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += " \"" + button->text().toStdString() + "\"";
    return text;
}

// Whether `later` comes after `earlier` as a reader goes: a lower row, or the same row to the
// right. Rows are told apart by their centres.
inline bool readsAfter(const QWidget& window, const QWidget& earlier, const QWidget& later) {
    const QRect a(earlier.mapTo(&window, QPoint(0, 0)), earlier.size());
    const QRect b(later.mapTo(&window, QPoint(0, 0)), later.size());
    const int tolerance = std::min(a.height(), b.height()) / 2;
    if (b.center().y() > a.center().y() + tolerance) return true;
    return std::abs(b.center().y() - a.center().y()) <= tolerance && b.left() > a.left();
}

// The accessible name and role of a control, as a screen reader would get them.
inline std::pair<QString, QAccessible::Role> accessibleNameAndRole(QWidget* widget) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    if (!interface) return {QString(), QAccessible::NoRole};
    return {interface->text(QAccessible::Name), interface->role()};
}

// Every control of `window` a user can reach has a name and a role that says what it is.
inline void expectNamesAndRoles(QWidget& window) {
    for (QWidget* control : reachableControls(window)) {
        const auto [name, role] = accessibleNameAndRole(control);
        EXPECT_FALSE(name.isEmpty()) << describe(control);
        EXPECT_NE(role, QAccessible::NoRole) << describe(control);
        EXPECT_NE(role, QAccessible::Client) << describe(control);
    }
}

// The keys that close a window.
inline const std::vector<std::pair<Qt::Key, Qt::KeyboardModifier>> closingKeys{
    {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_W, Qt::ControlModifier}};

}  // namespace yipp::testing
