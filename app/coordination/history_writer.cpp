/*
 * Queues each write and clear to a worker object on a low-priority thread, where the store is
 * created on first use and reused. Each result returns as a queued call to this object, which
 * updates `problem_` first and then emits `written` or `cleared`. Jobs therefore run in the order
 * they were handed over, and `problem_` changes only on the thread that owns this object.
 */
#include "app/coordination/history_writer.hpp"

#include <QSemaphore>
#include <memory>
#include <utility>

namespace yipp {

// The store and its bookkeeping; touched only on the writing thread.
class HistoryWriter::Worker : public QObject {
public:
    explicit Worker(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

    std::optional<HistoryProblem> write(const std::optional<HistoryMinute>& minute,
                                        const std::vector<HistoryEvent>& events, int64_t keepDays,
                                        Date now) {
        HistoryStore* store = opened();
        if (!store) return HistoryProblem::unwritable;
        const bool written = minute ? store->write(*minute, events) : store->writeEvents(events);
        // Prunes after the first successful write of a run, then once at least `pruneInterval`
        // seconds have passed; a failed write leaves pruning to a later call.
        if (written && (!lastPrune_ || now.secondsSince(*lastPrune_) >= pruneInterval)) {
            // The cutoff lies `keepDays` times 86,400 seconds back: 30 days give `now` minus
            // 2,592,000 seconds.
            store->prune(now.adding(-86400.0 * static_cast<double>(keepDays)));
            lastPrune_ = now;
        }
        return store->problem();
    }

    // Clearing also starts over after a failure: the user may have made room meanwhile.
    std::pair<bool, std::optional<HistoryProblem>> clear() {
        // With the old store gone, `opened` builds a new one from the same path.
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
    : QObject(parent), worker_(new Worker(std::move(file))) {
    thread_.setObjectName(QStringLiteral("history"));
    worker_->moveToThread(&thread_);
    thread_.start(QThread::LowPriority);
}

HistoryWriter::~HistoryWriter() {
    // Queued behind the writes already handed over, so they all finish first.
    QMetaObject::invokeMethod(
        worker_, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    // The loop ends only when the queued quit is reached, so after this wait nothing on the thread
    // can still use the worker.
    thread_.wait();
    delete worker_;
}

void HistoryWriter::write(std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events,
                          int64_t keepDays, Date now) {
    QMetaObject::invokeMethod(
        worker_,
        [this, worker = worker_, minute = std::move(minute), events = std::move(events), keepDays,
         now] {
            const auto problem = worker->write(minute, events, keepDays, now);
            // `this` still exists here, because the destructor waits for the thread before the
            // object goes.
            QMetaObject::invokeMethod(
                this,
                [this, problem] {
                    report(problem);
                    emit written();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void HistoryWriter::clear() {
    QMetaObject::invokeMethod(
        worker_,
        [this, worker = worker_] {
            const auto [succeeded, problem] = worker->clear();
            QMetaObject::invokeMethod(
                this,
                [this, succeeded = succeeded, problem = problem] {
                    report(problem);
                    emit cleared(succeeded);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void HistoryWriter::waitForWrites() {
    // The release queues behind earlier jobs, so `acquire` returns once they have run. Their
    // `written` signals still wait for this object's event loop. Must not be called on the writing
    // thread, which would block itself.
    QSemaphore done;
    QMetaObject::invokeMethod(
        worker_, [&done] { done.release(); }, Qt::QueuedConnection);
    done.acquire();
}

void HistoryWriter::report(std::optional<HistoryProblem> problem) {
    // Repeated identical results stay silent; after a change the new value is stored first, so
    // slots can read it through `problem`.
    if (problem == problem_) return;
    problem_ = problem;
    emit problemChanged();
}

}  // namespace yipp
