#pragma once

#include <memory>

#include "app/coordination/async_pauser.hpp"
#include "tests/fakes/fake_pause_system.hpp"

namespace yipp::testing {

// A PauseKeeper over fakes that answers at once, on the calling thread.
class FakeAsyncPauser : public AsyncPauser {
public:
    explicit FakeAsyncPauser(PauseKeeper overFakes) : keeper(std::move(overFakes)) {}

    PauseKeeper keeper;
    int resumedAllNow = 0;
    // What the start's recovery answers in place of the keeper's own, when set.
    std::optional<LeftoverResume> leftovers;

    void pause(Entity entity, std::optional<Date> until, Done done) override {
        done(keeper.pause(entity, until));
    }
    void resume(EntityKey key, Done done) override { done(keeper.resume(key)); }
    void resumeDue(Date now, DueDone done) override { done(keeper.resumeDue(now)); }
    void yield(Entity entity, YieldDone done) override {
        PauseOutcome outcome = keeper.yield(entity);
        done(outcome, keeper.yieldState(entity.key));
    }
    void stopYielding(EntityKey key, YieldDone done) override {
        PauseOutcome outcome = keeper.stopYielding(key);
        done(outcome, keeper.yieldState(key));
    }
    void resumeLeftovers(LeftoversDone done) override {
        done(leftovers ? *leftovers : keeper.resumeLeftovers());
    }
    void resumeAllNow() override {
        ++resumedAllNow;
        keeper.resumeAll();
    }
};

}  // namespace yipp::testing
