#pragma once

#include <QColor>
#include <QPolygonF>
#include <QSizeF>
#include <QWidget>
#include <optional>
#include <vector>

namespace yipp {

// Recent use as a small line, with the limit it is judged against as a dashed line.
class Sparkline : public QWidget {
public:
    static constexpr QSize canvasSize{60, 18};
    static constexpr double headroom = 1.15;  // the scale's top over the highest point
    static constexpr double lineWidth = 1.5;

    // Where things go in a canvas of `canvas` size; y is 0 at the top edge.
    struct Geometry {
        std::optional<double> limitY;
        QPolygonF line;  // empty with fewer than two values

        bool isEmpty() const { return !limitY && line.isEmpty(); }
    };

    // Values oldest first; a limit that is not a finite number counts as none.
    static Geometry geometry(const std::vector<double>& values, std::optional<double> limit,
                             QSizeF canvas);

    explicit Sparkline(QWidget* parent = nullptr);

    void setValues(std::vector<double> values, std::optional<double> limit, QColor color);
    const std::vector<double>& values() const { return values_; }
    const std::optional<double>& limit() const { return limit_; }
    const QColor& color() const { return color_; }

    QSize sizeHint() const override { return canvasSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> values_;
    std::optional<double> limit_;
    QColor color_;
};

}  // namespace yipp
