/*
 * Passes every use of the pause keeper through one worker thread, so its calls never overlap.
 * `run` queues the work and posts the result back to this object's thread, where `done` is called.
 * `resumeAllNow` instead blocks its caller until its turn has come and gone, and `findTrayHost`
 * reports nothing back.
 */
#include "app/coordination/threaded_pauser.hpp"

#include <QMetaObject>
#include <QPointer>
#include <exception>

namespace yipp {

ThreadedPauser::ThreadedPauser(std::unique_ptr<PauseKeeper> keeper, QObject* parent)
    : QObject(parent), keeper_(std::move(keeper)), worker_(new QObject) {
    worker_->moveToThread(&thread_);
    // Qt still handles deferred deletions as a thread finishes, so the worker is freed without a
    // delete in the destructor.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("pauser"));
    thread_.start();
}

ThreadedPauser::~ThreadedPauser() {
    // Does not promise to work off the queue: jobs behind the running one may never run, so
    // thawing everything at the end takes a `resumeAllNow` first.
    thread_.quit();
    thread_.wait();
}

template <typename Result>
void ThreadedPauser::run(std::function<Result(PauseKeeper&)> work,
                         std::function<void(Result)> done) {
    QPointer<ThreadedPauser> self(this);
    // A plain pointer is enough, because the destructor waits for the thread before `keeper_` is
    // destroyed.
    PauseKeeper* keeper = keeper_.get();
    // The worker lives on another thread, so the default connection type queues this call and the
    // caller goes on at once.
    QMetaObject::invokeMethod(
        worker_, [self, keeper, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work(*keeper);
            if (!self) return;
            QMetaObject::invokeMethod(
                self.data(),
                [done = std::move(done), result = std::move(result)]() mutable {
                    done(std::move(result));
                },
                Qt::QueuedConnection);
        });
}

void ThreadedPauser::pause(Entity entity, std::optional<Date> until, Done done) {
    run<PauseOutcome>([entity = std::move(entity),
                       until](PauseKeeper& keeper) { return keeper.pause(entity, until); },
                      std::move(done));
}

void ThreadedPauser::resume(EntityKey key, Done done) {
    run<PauseOutcome>([key = std::move(key)](PauseKeeper& keeper) { return keeper.resume(key); },
                      std::move(done));
}

void ThreadedPauser::yield(Entity entity, YieldDone done) {
    // Copied before `entity` is moved into the job, which needs the key again for the state.
    const EntityKey key = entity.key;
    run<std::pair<PauseOutcome, YieldState>>(
        [entity = std::move(entity), key](PauseKeeper& keeper) {
            PauseOutcome outcome = keeper.yield(entity);
            // Read within the same job, so no other queued call can change the state between the
            // action and the answer.
            return std::pair(std::move(outcome), keeper.yieldState(key));
        },
        [done = std::move(done)](std::pair<PauseOutcome, YieldState> result) {
            done(std::move(result.first), result.second);
        });
}

void ThreadedPauser::stopYielding(EntityKey key, YieldDone done) {
    run<std::pair<PauseOutcome, YieldState>>(
        [key = std::move(key)](PauseKeeper& keeper) {
            PauseOutcome outcome = keeper.stopYielding(key);
            return std::pair(std::move(outcome), keeper.yieldState(key));
        },
        [done = std::move(done)](std::pair<PauseOutcome, YieldState> result) {
            done(std::move(result.first), result.second);
        });
}

void ThreadedPauser::resumeLeftovers(std::function<void(std::vector<std::string>)> done) {
    run<std::vector<std::string>>([](PauseKeeper& keeper) { return keeper.resumeLeftovers(); },
                                  std::move(done));
}

// Must not be called on the worker's thread: a blocking queued call to one's own thread deadlocks.
void ThreadedPauser::resumeAllNow() {
    PauseKeeper* keeper = keeper_.get();
    // Behind whatever is queued, so a pause asked for just before the end is thawed too.
    QMetaObject::invokeMethod(
        worker_, [keeper] { keeper->resumeAll(); }, Qt::BlockingQueuedConnection);
}

// `find` runs on the worker as well, so a slow search does not hold up the caller. Calls queued
// earlier run before the tray host is set.
void ThreadedPauser::findTrayHost(std::function<std::optional<int32_t>()> find) {
    PauseKeeper* keeper = keeper_.get();
    QMetaObject::invokeMethod(worker_,
                              [keeper, find = std::move(find)] { keeper->setTrayHost(find()); });
}

}  // namespace yipp
