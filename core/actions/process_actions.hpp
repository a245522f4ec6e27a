#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/actions/process_signaller.hpp"
#include "core/actions/signal_result.hpp"
#include "core/sampling/entity.hpp"

namespace yipp {

// Quits and kills apps and processes on the user's command and folds the outcomes.
class ProcessActions {
public:
    explicit ProcessActions(std::shared_ptr<ProcessSignaller> signaller);

    // The user may act only on their own processes.
    static bool canAct(const Entity& entity) { return entity.ownedByCurrentUser; }
    static bool canAct(const ProcessSample& sample, uint32_t currentUID) {
        return sample.process.uid == currentUID;
    }

    // What became of a quit of an entity, once the desktop answered.
    using QuitDone = std::function<void(SignalResult)>;

    // An app with a main process is asked to close the windows of all its members at once;
    // when no window took the request (and for lone processes) every member gets SIGTERM. The
    // desktop answers later, so the outcome does too (at once for lone processes).
    void quit(const Entity& entity, QuitDone done) const;
    // SIGKILL to every member, the main process first.
    SignalResult kill(const Entity& entity) const;
    SignalResult quit(const ProcessSample& sample) const;
    SignalResult kill(const ProcessSample& sample) const;
    bool isAlive(int32_t pid) const;

    // notAllowed beats the first failure, which beats the rest; all gone is alreadyGone.
    static SignalResult combine(const std::vector<SignalResult>& results);

private:
    static SignalResult sendToAll(ProcessSignaller& signaller, int32_t signal,
                                  const std::vector<ProcessIdentity>& processes);

    std::shared_ptr<ProcessSignaller> signaller_;
};

}  // namespace yipp
