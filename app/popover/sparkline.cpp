/*
 * Draws a short series of values as a line, scaled so that both the highest value and the limit
 * fit under the top edge. setValues() stores the data and schedules a repaint, paintEvent() passes
 * the stored data and the widget's size to geometry(), and geometry() does all the scaling without
 * touching the widget, so its results can be checked without painting. The first widget built also
 * installs an accessibility factory that reports each sparkline as invisible.
 */
#include "app/popover/sparkline.hpp"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/popover/popover_style.hpp"

namespace yipp {

namespace {

// A picture of numbers the row's text already says: screen readers pass over it.
class HiddenFromScreenReaders : public QAccessibleWidget {
public:
    explicit HiddenFromScreenReaders(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic) {}

    // Keeps the flags the base class works out and only adds to them.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// Sparkline has no meta-object of its own, so Qt asks for it under "QWidget".
QAccessibleInterface* sparklineAccessible(const QString& className, QObject* object) {
    // Qt offers the factory every plain QWidget under this name, so the cast below picks out the
    // sparklines; nullptr leaves other widgets to Qt's own handling.
    if (className != QStringLiteral("QWidget")) return nullptr;
    auto* sparkline = dynamic_cast<Sparkline*>(object);
    return sparkline != nullptr ? new HiddenFromScreenReaders(sparkline) : nullptr;
}

}  // namespace

// The scale runs from 0 at the bottom edge to `top`. With a limit of 100, a highest value of 50
// and a height of 18, top is 115 and the limit lies at 18 - 18 * 100 / 115, about 2.35 from the
// top edge.
Sparkline::Geometry Sparkline::geometry(const std::vector<double>& values,
                                        std::optional<double> limit, QSizeF canvas) {
    // Plain values, not the optional: GCC 12 at -O3 wrongly warns of an uninitialised read.
    const bool hasLimit = limit.has_value() && std::isfinite(*limit);
    const double limitValue = hasLimit ? *limit : 0;
    const double highest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    double top = 0;
    if (hasLimit) {
        top = std::max(limitValue, highest) * headroom;
    } else if (highest > 0) {
        top = highest * headroom;
    }
    Geometry geometry;
    // Without a positive, finite top there is no scale to divide by, so values that are all zero
    // with no limit give an empty shape. The negated test also catches NaN.
    if (!(top > 0) || !std::isfinite(top)) return geometry;

    const double height = canvas.height();
    const auto y = [height, top](double value) { return height - height * value / top; };
    if (hasLimit) geometry.limitY = y(limitValue);
    // A line needs two points, and the step divides by size - 1, which would be zero for a single
    // value. Five values across 60 pixels lie 15 apart, the last one on the right edge.
    if (values.size() >= 2) {
        const double step = canvas.width() / static_cast<double>(values.size() - 1);
        for (std::size_t index = 0; index < values.size(); ++index) {
            geometry.line << QPointF(static_cast<double>(index) * step, y(values[index]));
        }
    }
    return geometry;
}

Sparkline::Sparkline(QWidget* parent) : QWidget(parent) {
    // A static local is initialised once, so the factory is installed a single time however many
    // sparklines are built.
    static const bool accessibleInstalled =
        (QAccessible::installFactory(&sparklineAccessible), true);
    (void)accessibleInstalled;
    setFixedSize(canvasSize);
    setFocusPolicy(Qt::NoFocus);
}

void Sparkline::setValues(std::vector<double> values, std::optional<double> limit, QColor color) {
    // Unchanged data costs no repaint.
    if (values == values_ && limit == limit_ && color == color_) return;
    values_ = std::move(values);
    limit_ = limit;
    color_ = color;
    update();
}

void Sparkline::paintEvent(QPaintEvent*) {
    const Geometry shape = geometry(values_, limit_, QSizeF(width(), height()));
    if (shape.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (shape.limitY) {
        QPen dashed(PopoverStyle::secondary(palette()), 1);
        // Dash lengths count in pen widths, here 3 pixels on and 3 off. Qt's default square cap
        // would lengthen each dash and narrow the gaps, hence the flat cap.
        dashed.setDashPattern({3, 3});
        dashed.setCapStyle(Qt::FlatCap);
        painter.setPen(dashed);
        painter.drawLine(QPointF(0, *shape.limitY), QPointF(width(), *shape.limitY));
    }
    if (!shape.line.isEmpty()) {
        QPen line(color_, lineWidth);
        line.setJoinStyle(Qt::RoundJoin);
        line.setCapStyle(Qt::RoundCap);
        painter.setPen(line);
        painter.drawPolyline(shape.line);
    }
}

}  // namespace yipp
