/*
 * Strokes a rectangular focus frame along a widget's inner edge.
 */
#include "app/widgets/focus_frame.hpp"

#include <QPainter>
#include <QWidget>

namespace yipp {

void paintFocusFrame(QWidget& surface) {
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(surface.palette().color(QPalette::Highlight));
    pen.setWidthF(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's line, so insetting by half its width keeps the stroke
    // inside.
    painter.drawRect(QRectF(surface.rect()).adjusted(1, 1, -1, -1));
}

}  // namespace yipp
