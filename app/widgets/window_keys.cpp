/*
 * Gives a window two shortcuts that close it; the window owns them, so they go with it.
 */
#include "app/widgets/window_keys.hpp"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace yipp {

void closeOnEscapeAndCtrlW(QWidget* window) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, window);
        // Works wherever in the window the focus is.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

}  // namespace yipp
