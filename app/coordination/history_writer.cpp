#include "app/coordination/history_writer.hpp"

#include <memory>
#include <string>
#include <utility>

namespace yipp {

namespace {

// What a write that threw leaves behind: a store that may be fine, told as SQLite's failures are.
std::optional<HistoryProblem> failedWrite(const std::string&) {
    return HistoryProblem::failed;
}

}  // namespace

// The store and its bookkeeping; touched only on the writing thread.
class HistoryWriter::Worker {
public:
    explicit Worker(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

    std::optional<HistoryProblem> write(const std::optional<HistoryMinute>& minute,
                                        const std::vector<HistoryEvent>& events, int64_t keepDays,
                                        Date now) {
        HistoryStore* store = opened();
        if (!store) return HistoryProblem::unwritable;
        const bool written = minute ? store->write(*minute, events) : store->writeEvents(events);
        if (written && (!lastPrune_ || now.secondsSince(*lastPrune_) >= pruneInterval)) {
            store->prune(now.adding(-86400.0 * static_cast<double>(keepDays)));
            lastPrune_ = now;
        }
        return store->problem();
    }

    // Clearing also starts over after a failure: the user may have made room meanwhile.
    std::pair<bool, std::optional<HistoryProblem>> clear() {
        store_.reset();
        HistoryStore* store = opened();
        if (!store) return {false, HistoryProblem::unwritable};
        const bool cleared = store->clear();
        return {cleared, store->problem()};
    }

private:
    HistoryStore* opened() {
        if (!file_) return nullptr;
        if (!store_) store_ = std::make_unique<HistoryStore>(*file_);
        return store_.get();
    }

    std::optional<std::filesystem::path> file_;
    std::unique_ptr<HistoryStore> store_;
    std::optional<Date> lastPrune_;
};

HistoryWriter::HistoryWriter(std::optional<std::filesystem::path> file, QObject* parent)
    : HistoryWriter(std::move(file), Logger(makeSystemLogSink(), "history"), parent) {}

HistoryWriter::HistoryWriter(std::optional<std::filesystem::path> file, Logger log, QObject* parent)
    : QObject(parent),
      worker_(std::make_unique<Worker>(std::move(file))),
      thread_(QStringLiteral("history"), std::move(log), QThread::LowPriority) {}

HistoryWriter::~HistoryWriter() {
    // The writes already handed over all finish first.
    thread_.finishQueued();
}

void HistoryWriter::write(std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events,
                          int64_t keepDays, Date now) {
    thread_.run([worker = worker_.get(), minute = std::move(minute), events = std::move(events),
                 keepDays, now] { return worker->write(minute, events, keepDays, now); },
                this,
                [this](std::optional<HistoryProblem> problem) {
                    report(problem);
                    emit written();
                },
                failedWrite);
}

void HistoryWriter::clear() {
    thread_.run([worker = worker_.get()] { return worker->clear(); }, this,
                [this](std::pair<bool, std::optional<HistoryProblem>> answer) {
                    report(answer.second);
                    emit cleared(answer.first);
                },
                [](const std::string& failure) { return std::pair(false, failedWrite(failure)); });
}

void HistoryWriter::waitForWrites() {
    thread_.finishQueued();
}

void HistoryWriter::report(std::optional<HistoryProblem> problem) {
    if (problem == problem_) return;
    problem_ = problem;
    emit problemChanged();
}

}  // namespace yipp
