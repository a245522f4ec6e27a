#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date.hpp"
#include "core/pausing/pause_keeper.hpp"

namespace yipp {

// The pause keeper as seen from the main thread: its calls may wait on the user manager or on
// the kernel, so they run elsewhere and answer later, on the main thread, in order.
class AsyncPauser {
public:
    using Done = std::function<void(PauseOutcome)>;
    // With how the app yields afterwards.
    using YieldDone = std::function<void(PauseOutcome, YieldState)>;
    using DueDone = std::function<void(std::vector<DueResume>)>;
    using LeftoversDone = std::function<void(LeftoverResume)>;

    virtual ~AsyncPauser() = default;
    virtual void pause(Entity entity, std::optional<Date> until, Done done) = 0;
    virtual void resume(EntityKey key, Done done) = 0;
    // Resumes what the keeper finds due at `now`, each with what became of it.
    virtual void resumeDue(Date now, DueDone done) = 0;
    virtual void yield(Entity entity, YieldDone done) = 0;
    virtual void stopYielding(EntityKey key, YieldDone done) = 0;
    // Thaws what an earlier run left frozen.
    virtual void resumeLeftovers(LeftoversDone done) = 0;
    // Thaws everything and waits for it: only as the program ends.
    virtual void resumeAllNow() = 0;
};

}  // namespace yipp
