#pragma once

#include <QChartView>
#include <QPalette>
#include <QString>
#include <optional>
#include <vector>

#include "app/history/history_view_data.hpp"

class QScatterSeries;
class QXYSeries;

namespace yipp {

// One chart of the history window: the CPU or the disk (the machine as an area, the charted
// entities as lines) or memory (the entities' lines); strain shaded behind, events marked along
// the top.
// Hovering a line, the area or a mark (within a few pixels) shows its exact text; with the
// keyboard focus, Left and Right (Home, End) step through the marks and tell each.
class HistoryChart : public QChartView {
    Q_OBJECT

public:
    enum class Kind { cpu, memory, disk };

    // How far from a mark's centre the pointer may be and still tell it.
    static constexpr double markReach = 8;  // pixels
    // Below this height the legend gives its room to the plot; the table's swatches name the
    // lines then.
    static constexpr int legendHeight = 200;  // pixels

    explicit HistoryChart(Kind kind, QWidget* parent = nullptr);

    // Draws `view`; CPU is shown as a share of `cores` logical cores.
    void display(const HistoryViewData& view, int cores);
    // The text of the last hover (also shown as a tooltip).
    const QString& lastHoverText() const { return lastHoverText_; }

    // The hover text for a point of the series named `seriesName`, as a hover would show it.
    QString hoverText(const QString& seriesName, const QPointF& point) const;

    // Where the mark at `index` of the shown marks sits, in the view's pixels.
    QPointF markPosition(int index) const;
    // The mark chosen with the keyboard, if any.
    std::optional<int> selectedMark() const { return selectedMark_; }

signals:
    void hoverTextChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<int> marksNear(const QPointF& position) const;
    int valueTicks() const;
    int timeTicks(bool week) const;
    QString markText(int index) const;
    void selectMark(int index);
    void applyPalette();
    double axisTop() const;
    bool strained(const HistoryMinute& minute) const;
    double value(const HistoryUsage& usage) const;
    bool isMarked(const HistoryEvent& event) const;
    const QString& machineName() const;
    void addStrain(double top);
    void addMachine();
    void addEntities();
    void addEvents(double top);
    void addAxes(double top);
    void attach(QAbstractSeries* series);
    void connectHover(QXYSeries* series);
    void showHover(const QString& text, std::optional<QPoint> at = std::nullopt);
    Resource resource() const;
    QString entityText(const HistorySeries& series, const QPointF& point) const;

    Kind kind_;
    HistoryViewData data_;
    int cores_ = 1;
    QString lastHoverText_;
    QScatterSeries* marks_ = nullptr;
    std::vector<std::size_t> markEvents_;  // the event each mark tells, by the mark's index
    std::optional<int> selectedMark_;
};

}  // namespace yipp
