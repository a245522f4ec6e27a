/*
 * Draws text over as many lines as the current width calls for. Measuring, line counting and
 * painting share one layout helper, so the height reported to a layout agrees with what is drawn
 * at that width. The lines are laid out anew on each call, with no cache to invalidate.
 */
#include "app/widgets/wrapping_label.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace yipp {

namespace {

constexpr int widestHint = 400;  // pixels

struct Laid {
    double height = 0;
    int lines = 0;
};

// Lays `text` out in `layout` at `width`; the caller may draw it afterwards.
Laid layOut(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Laid laid;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least one pixel, so a label with no width yet still gets usable lines.
        line.setLineWidth(std::max(width, 1.0));
        // Each line starts where the ones before it end.
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
        ++laid.lines;
    }
    layout.endLayout();
    return laid;
}

}  // namespace

WrappingLabel::WrappingLabel(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy, layouts would not ask heightForWidth() and would keep the
    // height from the size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void WrappingLabel::setColor(std::optional<QColor> color) {
    if (color == color_) return;
    color_ = color;
    update();
}

int WrappingLabel::lineCount() const {
    QTextLayout layout(text_, font());
    return layOut(layout, width()).lines;
}

int WrappingLabel::heightForWidth(int width) const {
    if (text_.isEmpty()) return 0;
    QTextLayout layout(text_, font());
    // Rounded up, so a height of 33.2 becomes 34 and the last line isn't clipped.
    return static_cast<int>(std::ceil(layOut(layout, width).height));
}

QSize WrappingLabel::sizeHint() const {
    // Short text asks for its single-line width; longer text stops at the cap and gets the height
    // it needs when wrapped there.
    const int width = std::min(fontMetrics().horizontalAdvance(text_) + 1, widestHint);
    return QSize(width, heightForWidth(width));
}

QSize WrappingLabel::minimumSizeHint() const {
    // One line's height, whatever the text's length, since the width isn't known here.
    return QSize(0, text_.isEmpty() ? 0 : fontMetrics().height());
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_.value_or(palette().color(QPalette::WindowText)));
    QTextLayout layout(text_, font());
    // Called for its effect on `layout`: the lines must exist before draw() can paint them.
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

void WrappingLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace yipp
