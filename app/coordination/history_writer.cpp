/*
 * Uses the history keeper in jobs on a worker thread and brings their outcome back to the main
 * thread as a `State`. There `report` logs changes, tells listeners and runs the retry timer. The
 * threads keep separate state: the keeper and `toldClean_` belong to the worker, `problem_` and
 * `retryTimer_` to the main thread. A lasting problem leads from report to timer to retry and back
 * to report, until an answer without a problem cancels the timer.
 */
#include "app/coordination/history_writer.hpp"

#include <QPointer>
#include <memory>
#include <string>
#include <utility>

namespace yipp {

namespace {

// A store over the file, or none where there is nowhere to keep history.
HistoryKeeper::MakeStore storeMaker(std::optional<std::filesystem::path> file) {
    // An empty maker is how the constructor below learns that there is no place for history and
    // that retrying is pointless.
    if (!file) return nullptr;
    return [file = std::move(*file)] { return std::make_unique<HistoryStore>(file); };
}

}  // namespace

HistoryWriter::HistoryWriter(std::optional<std::filesystem::path> file, Clock& clock,
                             Timers& timers, QObject* parent)
    : HistoryWriter(std::move(file), clock, timers, Logger(makeSystemLogSink(), "history"),
                    parent) {}

HistoryWriter::HistoryWriter(std::optional<std::filesystem::path> file, Clock& clock,
                             Timers& timers, Logger log, QObject* parent)
    : HistoryWriter(storeMaker(std::move(file)), clock, timers, std::move(log), parent) {}

// The order of the members matters: `canRetry_` tests the maker before `keeper_` takes it, and
// `log_` copies the logger before `thread_` takes it.
HistoryWriter::HistoryWriter(HistoryKeeper::MakeStore makeStore, Clock& clock, Timers& timers,
                             Logger log, QObject* parent)
    : QObject(parent),
      clock_(clock),
      timers_(timers),
      log_(log),
      canRetry_(makeStore != nullptr),
      keeper_(std::make_unique<HistoryKeeper>(std::move(makeStore))),
      thread_(QStringLiteral("history"), std::move(log), QThread::LowPriority) {}

HistoryWriter::~HistoryWriter() {
    cancelRetry();
    // The writes already handed over all finish first.
    thread_.finishQueued();
}

// What a job that threw leaves behind: a store that may be fine, told as SQLite's failures are.
HistoryWriter::State HistoryWriter::failedJob(const std::string& failure) {
    return State{HistoryProblem::failed, failure};
}

HistoryWriter::State HistoryWriter::stateOf(HistoryKeeper& keeper) {
    return State{keeper.problem(), keeper.problemDetail(), keeper.takeDropped()};
}

void HistoryWriter::write(std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events,
                          int64_t keepDays, Date now) {
    thread_.post(
        [this, minute = std::move(minute), events = std::move(events), keepDays, now]() mutable {
            std::string failure;
            State state;
            // If the keeper throws, `state` may not have been filled in, so it is built from the
            // failure text instead.
            if (!thread_.attempt(
                    [&] {
                        keeper_->write(std::move(minute), std::move(events), keepDays, now);
                        state = stateOf(*keeper_);
                    },
                    &failure)) {
                state = failedJob(failure);
            }
            // A good minute after a good answer tells nothing new: the main thread sleeps on.
            if (isClean(state) && toldClean_) return;
            // Only a clean result after a clean answer is silent. From the start, the results
            // clean, failed, failed, clean, clean give no answer, then three answers, then none.
            toldClean_ = isClean(state);
            thread_.answer(
                this,
                [this](const State& answered) {
                    report(answered);
                    emit written();
                },
                std::move(state));
        });
}

void HistoryWriter::clear() {
    thread_.run(
        [this] {
            // The clearing is a statement of its own so that the state read next is the one it
            // left.
            const bool cleared = keeper_->clear();
            return std::pair(cleared, told(stateOf(*keeper_)));
        },
        this,
        [this](const std::pair<bool, State>& answer) {
            report(answer.second);
            emit cleared(answer.first);
        },
        [this](const std::string& failure) { return std::pair(false, told(failedJob(failure))); });
}

// Does nothing unless history is paused and there is somewhere to write. The pending timer is
// cancelled first because `report` schedules a new one only when none is set. `written` follows
// only if the problem is gone.
void HistoryWriter::retryNow() {
    if (!problem_ || !canRetry_) return;
    cancelRetry();
    thread_.run(
        [this, now = clock_.now()] {
            keeper_->retry(now);
            return told(stateOf(*keeper_));
        },
        this,
        [this](const State& state) {
            report(state);
            if (!state.problem) emit written();
        },
        [this](const std::string& failure) { return told(failedJob(failure)); });
}

bool HistoryWriter::isClean(const State& state) {
    return !state.problem && state.dropped == 0;
}

// Clearing and retrying always answer, so they must record what they told. After a retry that
// succeeds, for example, the next good write can stay silent.
HistoryWriter::State HistoryWriter::told(State state) {
    toldClean_ = isClean(state);
    return state;
}

void HistoryWriter::waitForWrites() {
    thread_.finishQueued();
}

void HistoryWriter::report(const State& state) {
    if (state.dropped > 0) {
        log_.error("history held too much while paused: the oldest " +
                   std::to_string(state.dropped) + " minutes are lost");
    }
    // This comes before the comparison with `problem_`, because a retry that meets the same
    // problem needs a new timer although nothing is logged or signalled.
    if (state.problem && canRetry_ && !retryTimer_) scheduleRetry();
    if (!state.problem) cancelRetry();
    if (state.problem == problem_) return;
    logChange(state);
    // Set before the signal, so that a listener calling `problem()` sees the new value.
    problem_ = state.problem;
    emit problemChanged();
}

void HistoryWriter::logChange(const State& state) const {
    if (!state.problem) {
        log_.info("history resumed");
        return;
    }
    std::string line = "history paused: " + std::string(describe(*state.problem));
    if (!state.detail.empty()) line += " (" + state.detail + ")";
    if (canRetry_) line += "; trying again every minute";
    log_.error(line);
}

void HistoryWriter::scheduleRetry() {
    QPointer<HistoryWriter> self(this);
    retryTimer_ = timers_.schedule(retryInterval, retryInterval / 10, [self] {
        if (!self) return;
        // This timer has fired, so its ID is forgotten before `retryNow`, which would otherwise
        // cancel it.
        self->retryTimer_.reset();
        self->retryNow();
    });
}

void HistoryWriter::cancelRetry() {
    if (!retryTimer_) return;
    timers_.cancel(*retryTimer_);
    retryTimer_.reset();
}

}  // namespace yipp
