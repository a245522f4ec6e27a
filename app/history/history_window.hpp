#pragma once

#include <QIcon>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/desktop/time/clock.hpp"
#include "app/history/history_view_data.hpp"
#include "core/sampling/system_info.hpp"
#include "core/settings/defaults_store.hpp"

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
    // Online cores, as the sampler counts them, to show CPU as a share of the machine.
    int cores = SystemInfo::logicalCores();
    std::function<QIcon(const EntityKey& key)> icon = {};  // empty: the icon theme's guess
    // Where to export; empty path: cancelled. Empty function: a file dialog.
    std::function<QString(QWidget* parent)> askExportPath = {};
    std::shared_ptr<DefaultsStore> defaults = {};  // keeps the window's size; none: not kept
};

// The history: a span's CPU, memory and disk charts with strain, barks, kills and the user's
// actions on the time line, and a table of the span's heaviest apps; a click on one charts it
// alone.
// Reading happens off the GUI thread; the window shows the last span read meanwhile.
class HistoryWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize preferredSize{1000, 760};
    static constexpr const char* widthKey = "historyWindowWidth";
    static constexpr const char* heightKey = "historyWindowHeight";
    // The table's names hold their app's chart colour (transparent when not charted) here.
    static constexpr int colorRole = Qt::UserRole + 2;

    explicit HistoryWindow(HistoryWindowServices services, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // The size to open at on a screen with `available` room: the kept size, else the
    // preferred one, made to fit with room for the window's frame, never below `minimum`.
    static QSize openingSize(const QRect& available, std::optional<QSize> kept, QSize minimum);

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
    HistoryChart& diskChart() const { return *diskChart_; }
    QTableWidget& table() const { return *table_; }

signals:
    void loaded();
    void exported(bool succeeded, const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fitToScreen();
    std::optional<QSize> keptSize() const;
    void keepSize();
    QWidget* makeToolbar();
    void makeTable();
    void display(HistoryViewData view);
    void fillTable();
    void setValueItem(int row, int column, double value, Resource resource);
    void askExport();
    QIcon iconFor(const EntityKey& key) const;

    HistoryWindowServices services_;
    HistorySpan span_ = HistorySpan::lastDay;
    std::optional<EntityKey> alone_;
    HistoryViewData data_;
    uint64_t generation_ = 0;
    bool fitted_ = false;
    QButtonGroup* spans_ = nullptr;
    QPushButton* allApps_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* status_ = nullptr;
    HistoryChart* cpuChart_ = nullptr;
    HistoryChart* memoryChart_ = nullptr;
    HistoryChart* diskChart_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace yipp
