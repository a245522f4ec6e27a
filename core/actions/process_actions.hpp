#pragma once

#include <cstdint>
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

    // An app with a main process is asked to close the windows of all its members; when no
    // window took the request (and for lone processes) every member gets SIGTERM.
    SignalResult quit(const Entity& entity) const;
    // SIGKILL to every member, the main process first.
    SignalResult kill(const Entity& entity) const;
    SignalResult quit(const ProcessSample& sample) const;
    SignalResult kill(const ProcessSample& sample) const;
    bool isAlive(int32_t pid) const;

    // notAllowed beats the first failure, which beats the rest; all gone is alreadyGone.
    static SignalResult combine(const std::vector<SignalResult>& results);

private:
    bool askToQuit(const Entity& entity) const;
    SignalResult sendToAll(int32_t signal, const std::vector<ProcessIdentity>& processes) const;

    std::shared_ptr<ProcessSignaller> signaller_;
};

}  // namespace yipp
