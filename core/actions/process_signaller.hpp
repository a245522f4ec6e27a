#pragma once

#include <cstdint>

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
    // Asks the desktop app with this pid to quit; true when the request was delivered.
    // Main thread only.
    virtual bool quitApp(int32_t pid) = 0;
};

}  // namespace yipp
