#pragma once

#include <QIcon>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/desktop/time/clock.hpp"
#include "app/history/history_view_data.hpp"

class QButtonGroup;
class QLabel;
class QPushButton;
class QTableWidget;

namespace yipp {

class HistoryChart;

// What the history window reaches outside itself.
struct HistoryWindowServices {
    std::filesystem::path file;  // the history file, opened for reading only
    Clock& clock;
    int cores = 1;  // logical cores, to show CPU as a share of the machine
    std::function<QIcon(const EntityKey& key)> icon = {};  // empty: the icon theme's guess
    // Where to export; empty path: cancelled. Empty function: a file dialog.
    std::function<QString(QWidget* parent)> askExportPath = {};
};

// The history: a span's CPU and memory charts with strain, barks, kills and the user's actions
// on the time line, and a table of the span's heaviest apps; a click on one charts it alone.
// Reading happens off the GUI thread; the window shows the last span read meanwhile.
class HistoryWindow : public QWidget {
    Q_OBJECT

public:
    explicit HistoryWindow(HistoryWindowServices services, QWidget* parent = nullptr);

    void showSpan(HistorySpan span);
    // None: the span's top apps.
    void showAlone(const std::optional<EntityKey>& key);
    // Reads the span again (when the window is shown again).
    void reload();
    // Writes the span as CSV to `path`, off the GUI thread; `exported` follows.
    void exportTo(const QString& path);

    HistorySpan span() const { return span_; }
    const std::optional<EntityKey>& alone() const { return alone_; }
    const HistoryViewData& data() const { return data_; }
    HistoryChart& cpuChart() const { return *cpuChart_; }
    HistoryChart& memoryChart() const { return *memoryChart_; }
    QTableWidget& table() const { return *table_; }

signals:
    void loaded();
    void exported(bool succeeded, const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeToolbar();
    void makeTable();
    void display(HistoryViewData view);
    void fillTable();
    void askExport();
    QIcon iconFor(const EntityKey& key) const;

    HistoryWindowServices services_;
    HistorySpan span_ = HistorySpan::lastDay;
    std::optional<EntityKey> alone_;
    HistoryViewData data_;
    uint64_t generation_ = 0;
    QButtonGroup* spans_ = nullptr;
    QPushButton* allApps_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* status_ = nullptr;
    HistoryChart* cpuChart_ = nullptr;
    HistoryChart* memoryChart_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace yipp
