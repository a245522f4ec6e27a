/*
 * Walks a widget's layouts depth first to list the controls that accept Tab, then links them in
 * that order.
 */
#include "app/widgets/tab_order.hpp"

#include <QLayout>
#include <QWidget>
#include <vector>

namespace yipp {

namespace {

void collect(const QLayout* layout, std::vector<QWidget*>& controls) {
    if (!layout) return;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        if (QWidget* widget = item->widget()) {
            // A control that takes Tab counts as a whole; its own layout isn't searched.
            if (widget->focusPolicy() & Qt::TabFocus) {
                controls.push_back(widget);
            } else {
                collect(widget->layout(), controls);
            }
        } else {
            // A spacer has no layout either, and the null check at the top ends that call.
            collect(item->layout(), controls);
        }
    }
}

}  // namespace

std::vector<QWidget*> controlsAsLaidOut(const QWidget* root) {
    std::vector<QWidget*> controls;
    collect(root->layout(), controls);
    return controls;
}

void orderTabsAsLaidOut(QWidget* root) {
    const std::vector<QWidget*> controls = controlsAsLaidOut(root);
    for (std::size_t index = 1; index < controls.size(); ++index) {
        // Links neighbours: A, B, C becomes A to B, then B to C.
        QWidget::setTabOrder(controls[index - 1], controls[index]);
    }
}

}  // namespace yipp
