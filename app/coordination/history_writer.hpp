#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/logger.hpp"
#include "app/desktop/threads/worker_thread.hpp"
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
    // Logs what goes wrong on its thread to the system log.
    explicit HistoryWriter(std::optional<std::filesystem::path> file, QObject* parent = nullptr);
    HistoryWriter(std::optional<std::filesystem::path> file, Logger log, QObject* parent = nullptr);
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

    std::unique_ptr<Worker> worker_;  // touched only on thread_
    WorkerThread thread_;             // stopped before the worker goes
    std::optional<HistoryProblem> problem_;
};

}  // namespace yipp
