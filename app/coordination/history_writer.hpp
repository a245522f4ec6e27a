#pragma once

#include <QObject>
#include <QThread>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/history/history_records.hpp"
#include "core/history/history_store.hpp"

namespace yipp {

// Writes history on a thread of its own, one transaction per minute, and removes what is older
// than the days to keep once an hour. Lives on the main thread; the store lives on its thread.
class HistoryWriter : public QObject {
    Q_OBJECT

public:
    static constexpr double pruneInterval = 3600;  // seconds

    // `file` none: there is nowhere to keep history, and it says so.
    explicit HistoryWriter(std::optional<std::filesystem::path> file, QObject* parent = nullptr);
    // Waits for the writes handed over so far.
    ~HistoryWriter() override;

    void write(std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events,
               int64_t keepDays, Date now);
    // Removes every row; `cleared` follows.
    void clear();
    // Waits until every write handed over so far is done (for tests and quitting).
    void waitForWrites();

    // Why history is not being kept, as last heard from the writing thread.
    const std::optional<HistoryProblem>& problem() const { return problem_; }

signals:
    void problemChanged();
    void written();
    void cleared(bool succeeded);

private:
    class Worker;

    void report(std::optional<HistoryProblem> problem);

    QThread thread_;
    Worker* worker_ = nullptr;  // lives on thread_; deleted once it has stopped
    std::optional<HistoryProblem> problem_;
};

}  // namespace yipp
