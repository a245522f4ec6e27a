/*
 * A QLabel that paints a middle-elided copy of its text and leaves the stored text alone.
 */
#include "app/widgets/middle_elided_label.hpp"

#include <QPainter>
#include <QStyle>

namespace yipp {

namespace {

constexpr int shortestShown = 6;  // characters kept visible, ellipsis included

}  // namespace

MiddleElidedLabel::MiddleElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Ignored makes layouts disregard the width hint, so a long path can't widen its row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    return QSize(fontMetrics().averageCharWidth() * shortestShown,
                 QLabel::minimumSizeHint().height());
}

void MiddleElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect bounds = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, bounds.width());
    // Drawing through the style keeps the label's alignment and its disabled look.
    style()->drawItemText(&painter, bounds, static_cast<int>(alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
}

}  // namespace yipp
