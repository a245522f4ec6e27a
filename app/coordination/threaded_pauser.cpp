#include "app/coordination/threaded_pauser.hpp"

#include <utility>

namespace yipp {
namespace {

// What a call that threw answers: the keeper is left as the exception found it.
PauseOutcome failedOutcome(const std::string& failure) {
    return PauseOutcome{PauseOutcome::Kind::failed, std::nullopt, failure};
}

}  // namespace

ThreadedPauser::ThreadedPauser(std::unique_ptr<PauseKeeper> keeper, QObject* parent)
    : ThreadedPauser(std::move(keeper), Logger(makeSystemLogSink(), "pauser"), parent) {}

ThreadedPauser::ThreadedPauser(std::unique_ptr<PauseKeeper> keeper, Logger log, QObject* parent)
    : QObject(parent),
      keeper_(std::move(keeper)),
      thread_(QStringLiteral("pauser"), std::move(log)) {}

void ThreadedPauser::pause(Entity entity, std::optional<Date> until, Done done) {
    PauseKeeper* keeper = keeper_.get();
    thread_.run(
        [keeper, entity = std::move(entity), until] { return keeper->pause(entity, until); }, this,
        std::move(done), failedOutcome);
}

void ThreadedPauser::resume(EntityKey key, Done done) {
    PauseKeeper* keeper = keeper_.get();
    thread_.run([keeper, key = std::move(key)] { return keeper->resume(key); }, this,
                std::move(done), failedOutcome);
}

// The due check uses the time the caller passed, however long the job waits in the queue.
void ThreadedPauser::resumeDue(Date now, DueDone done) {
    PauseKeeper* keeper = keeper_.get();
    // A check that threw resumed nothing it could answer for; the next check tries again.
    thread_.run([keeper, now] { return keeper->resumeDue(now); }, this, std::move(done),
                [](const std::string&) { return std::vector<DueResume>{}; });
}

void ThreadedPauser::yield(Entity entity, YieldDone done) {
    // The key is copied out before the entity is moved into the job, because changeYield needs it
    // afterwards to read the state.
    EntityKey key = entity.key;
    changeYield([entity = std::move(entity)](PauseKeeper& keeper) { return keeper.yield(entity); },
                std::move(key), std::move(done));
}

void ThreadedPauser::stopYielding(EntityKey key, YieldDone done) {
    // The key is copied for both arguments: their evaluation order is unspecified, so moving it
    // into one could leave the other empty.
    changeYield([key](PauseKeeper& keeper) { return keeper.stopYielding(key); }, key,
                std::move(done));
}

// Makes the change and reads the resulting state in one job, so no other queued call can alter the
// state in between. If either step throws, the answer is a failed outcome with YieldState::none,
// whatever the keeper's state is.
void ThreadedPauser::changeYield(std::function<PauseOutcome(PauseKeeper&)> change, EntityKey key,
                                 YieldDone done) {
    using Answer = std::pair<PauseOutcome, YieldState>;
    PauseKeeper* keeper = keeper_.get();
    thread_.run(
        [keeper, change = std::move(change), key = std::move(key)] {
            PauseOutcome outcome = change(*keeper);
            return Answer(std::move(outcome), keeper->yieldState(key));
        },
        this,
        [done = std::move(done)](Answer answer) { done(std::move(answer.first), answer.second); },
        [](const std::string& failure) {
            return Answer(failedOutcome(failure), YieldState::none);
        });
}

void ThreadedPauser::resumeLeftovers(LeftoversDone done) {
    PauseKeeper* keeper = keeper_.get();
    thread_.run([keeper] { return keeper->resumeLeftovers(); }, this, std::move(done),
                [](const std::string& failure) {
                    // The message travels in the last field, which tells a failure from a run that
                    // found nothing to resume.
                    return LeftoverResume{{}, {}, {}, {failure}};
                });
}

void ThreadedPauser::resumeAllNow() {
    PauseKeeper* keeper = keeper_.get();
    // Behind whatever is queued, so a pause asked for just before the end is thawed too.
    thread_.runAndWait([keeper] { keeper->resumeAll(); });
}

// The lookup runs on the worker, so it must not rely on the caller's thread. There is no answer,
// and an empty result is passed to the keeper as well.
void ThreadedPauser::findTrayHost(std::function<std::optional<int32_t>()> find) {
    PauseKeeper* keeper = keeper_.get();
    thread_.post([keeper, find = std::move(find)] { keeper->setTrayHost(find()); });
}

}  // namespace yipp
