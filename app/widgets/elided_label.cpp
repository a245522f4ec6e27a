/*
 * Draws a single line of text, cut at the right to the width the widget currently has. The full
 * text is kept and elided afresh at each paint, so a resize needs no bookkeeping. A new text asks
 * for both a new layout and a repaint, a new colour for a repaint only.
 */
#include "app/widgets/elided_label.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace yipp {

namespace {

constexpr int widestHint = 400;  // pixels; beyond this a text only ever gets elided

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // Assistive tools get the whole text, even when the drawn one is elided.
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLabel::displayedText() const {
    return fontMetrics().elidedText(text_, Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::setColor(std::optional<QColor> color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // The extra pixel leaves a little slack over the measured width, so that a label given exactly
    // its hint has room for its text.
    return QSize(std::min(metrics.horizontalAdvance(text_) + 1, widestHint) + margins.left() +
                     margins.right(),
                 metrics.height() + margins.top() + margins.bottom());
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // No width is claimed for the text, so a layout may shrink the label down to its margins.
    return QSize(margins.left() + margins.right(),
                 fontMetrics().height() + margins.top() + margins.bottom());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_.value_or(palette().color(QPalette::WindowText)));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     displayedText());
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace yipp
