#include "core/history/history_keeper.hpp"

#include <utility>

namespace yipp {

HistoryKeeper::HistoryKeeper(MakeStore makeStore) : makeStore_(std::move(makeStore)) {}

HistoryWriting* HistoryKeeper::store() {
    if (!store_ && makeStore_) store_ = makeStore_();
    return store_.get();
}

void HistoryKeeper::write(std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events,
                          int64_t keepDays, Date now) {
    keepDays_ = keepDays;
    if (!store()) {
        noteProblem(HistoryProblem::unwritable);
        problemDetail_ = "there is no folder to keep history in";
        return;
    }
    hold(Held{std::move(minute), std::move(events)});
    // While paused, only a retry touches the file: a locked or full one is not worth a try a
    // minute, and the retries keep their own pace.
    if (!problem_) writeHeld(now);
}

void HistoryKeeper::retry(Date now) {
    HistoryWriting* writing = store();
    if (!writing) return;
    if (!writing->openForWriting()) {
        noteProblem(writing->problem().value_or(HistoryProblem::failed));
        return;
    }
    noteProblem(std::nullopt);
    writeHeld(now);
}

bool HistoryKeeper::clear() {
    held_.clear();
    // Starting over also picks up what the user may have fixed meanwhile.
    store_.reset();
    HistoryWriting* writing = store();
    if (!writing) return false;
    const bool cleared = writing->openForWriting() && writing->clear();
    noteProblem(writing->problem());
    return cleared;
}

std::size_t HistoryKeeper::takeDropped() {
    return std::exchange(dropped_, 0);
}

void HistoryKeeper::hold(Held write) {
    if (held_.size() >= maxHeld) {
        held_.pop_front();
        ++dropped_;
    }
    held_.push_back(std::move(write));
}

void HistoryKeeper::writeHeld(Date now) {
    HistoryWriting* writing = store();
    while (!held_.empty()) {
        if (!writeOne(*writing, held_.front())) {
            // A damaged file is set aside without a problem; the next write starts a new one.
            noteProblem(writing->problem());
            return;
        }
        held_.pop_front();
    }
    noteProblem(std::nullopt);
    pruneWhenDue(*writing, now);
}

bool HistoryKeeper::writeOne(HistoryWriting& writing, const Held& write) {
    if (write.minute) return writing.write(*write.minute, write.events);
    return write.events.empty() || writing.writeEvents(write.events);
}

void HistoryKeeper::pruneWhenDue(HistoryWriting& writing, Date now) {
    if (lastPrune_ && now.secondsSince(*lastPrune_) < pruneInterval) return;
    writing.prune(now.adding(-86400.0 * static_cast<double>(keepDays_)));
    lastPrune_ = now;
    noteProblem(writing.problem());
}

void HistoryKeeper::noteProblem(std::optional<HistoryProblem> problem) {
    problem_ = problem;
    if (!problem_)
        problemDetail_.clear();
    else if (store_)
        problemDetail_ = store_->problemDetail();
}

}  // namespace yipp
