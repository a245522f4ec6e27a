#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/actions/signal_result.hpp"
#include "core/sampling/process_identity.hpp"

namespace yipp {

// The operations behind quitting and killing; the live one is PosixSignaller.
class ProcessSignaller {
public:
    virtual ~ProcessSignaller() = default;

    // Delivers `signal` to exactly the process incarnation the user saw; a pid that now
    // belongs to another process is `alreadyGone`.
    virtual SignalResult send(int32_t signal, const ProcessIdentity& process) = 0;
    // Whether some process holds `pid`, ours or not.
    virtual bool isAlive(int32_t pid) = 0;
    // Answers whether a request to quit reached the desktop app made of some processes.
    using QuitAppDone = std::function<void(bool delivered)>;

    // Asks the desktop app made of `pids` (its main process first) to quit, all at once. The
    // answer comes later, on the calling thread, or at once when there is nothing to ask.
    // Main thread only.
    virtual void quitApp(std::vector<int32_t> pids, QuitAppDone done) = 0;
};

}  // namespace yipp
