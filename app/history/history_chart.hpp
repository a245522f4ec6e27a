#pragma once

#include <QChartView>
#include <QPalette>
#include <QString>

#include "app/history/history_view_data.hpp"

class QXYSeries;

namespace yipp {

// One chart of the history window: the CPU (the machine as an area, the charted entities as
// lines) or memory (the entities' lines); strain shaded behind, events marked along the top.
// Hovering a line, the area or a mark shows its exact text.
class HistoryChart : public QChartView {
    Q_OBJECT

public:
    enum class Kind { cpu, memory };

    // Fixed colours that read on light and dark backgrounds alike, one per charted entity.
    static QColor seriesColor(std::size_t index);

    explicit HistoryChart(Kind kind, QWidget* parent = nullptr);

    // Draws `view`; CPU is shown as a share of `cores` logical cores.
    void display(const HistoryViewData& view, int cores);
    // The text of the last hover (also shown as a tooltip).
    const QString& lastHoverText() const { return lastHoverText_; }

    // The hover text for a point of the series named `seriesName`, as a hover would show it.
    QString hoverText(const QString& seriesName, const QPointF& point) const;

signals:
    void hoverTextChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();
    void addStrain(double top);
    void addMachine();
    void addEntities();
    void addEvents(double top);
    void addAxes(double top);
    void attach(QAbstractSeries* series);
    void connectHover(QXYSeries* series);
    void showHover(const QString& text);
    QString entityText(const HistorySeries& series, const QPointF& point) const;

    Kind kind_;
    HistoryViewData data_;
    int cores_ = 1;
    QString lastHoverText_;
};

}  // namespace yipp
