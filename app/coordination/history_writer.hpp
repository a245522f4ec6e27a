#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/logger.hpp"
#include "app/desktop/threads/worker_thread.hpp"
#include "app/desktop/time/clock.hpp"
#include "core/history/history_keeper.hpp"
#include "core/history/history_store.hpp"

namespace yipp {

// Writes history on a thread of its own, one transaction per minute, and removes what is older
// than the days to keep once an hour. When the file cannot be written the history pauses, what
// was handed over is held, and the writer tries again every minute, or at once when asked.
// Lives on the main thread; the keeper and its store live on the writing thread.
class HistoryWriter : public QObject {
    Q_OBJECT

public:
    static constexpr double retryInterval = 60;  // seconds

    // `file` none: there is nowhere to keep history, and it says so.
    // Logs to the system log.
    HistoryWriter(std::optional<std::filesystem::path> file, Clock& clock, Timers& timers,
                  QObject* parent = nullptr);
    HistoryWriter(std::optional<std::filesystem::path> file, Clock& clock, Timers& timers,
                  Logger log, QObject* parent = nullptr);
    // Over any store (tests); the maker runs on the writing thread.
    HistoryWriter(HistoryKeeper::MakeStore makeStore, Clock& clock, Timers& timers, Logger log,
                  QObject* parent = nullptr);
    // Waits for the writes handed over so far.
    ~HistoryWriter() override;

    void write(std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events,
               int64_t keepDays, Date now);
    // Removes every row; `cleared` follows.
    void clear();
    // While history is paused, tries again now instead of at the next retry.
    void retryNow();
    // Waits until every write handed over so far is done (for tests and quitting).
    void waitForWrites();

    // Why history is paused, as last heard from the writing thread.
    const std::optional<HistoryProblem>& problem() const { return problem_; }
    bool isRetrying() const { return retryTimer_.has_value(); }

signals:
    void problemChanged();
    // A write that had something to tell (the first after a problem); a good minute after a
    // good one answers nothing, so the main thread is not woken for it.
    void written();
    void cleared(bool succeeded);

private:
    // What the writing thread says after each job.
    struct State {
        std::optional<HistoryProblem> problem;
        std::string detail;
        std::size_t dropped = 0;  // held writes given up for room
    };

    static State stateOf(HistoryKeeper& keeper);
    static State failedJob(const std::string& failure);
    static bool isClean(const State& state);
    // On the writing thread: notes what the main thread is told.
    State told(State state);
    void report(const State& state);
    void logChange(const State& state) const;
    void scheduleRetry();
    void cancelRetry();

    Clock& clock_;
    Timers& timers_;
    Logger log_;
    bool canRetry_ = true;                   // false when there is nowhere to keep history
    std::unique_ptr<HistoryKeeper> keeper_;  // touched only on thread_
    bool toldClean_ = true;                  // the last answer had nothing wrong; thread_ only
    WorkerThread thread_;                    // stopped before the keeper goes
    std::optional<HistoryProblem> problem_;
    std::optional<TimerID> retryTimer_;
};

}  // namespace yipp
