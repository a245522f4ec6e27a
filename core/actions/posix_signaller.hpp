#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/actions/process_signaller.hpp"
#include "core/actions/signal_system.hpp"

namespace yipp {

// Signals through a pidfd after checking the process still has the exact start ticks the user
// saw, so a reused pid is never hit.
class PosixSignaller : public ProcessSignaller {
public:
    // Asks the desktop app made of some processes to quit (by closing their windows) and
    // answers later on the main thread; main thread only.
    using QuitAppHandler = std::function<void(std::vector<int32_t> pids, QuitAppDone done)>;

    // An empty handler means there is no running-app facility: quitApp answers false at once.
    PosixSignaller(QuitAppHandler quitAppHandler, std::shared_ptr<SignalSystem> system);

    SignalResult send(int32_t signal, const ProcessIdentity& process) override;
    bool isAlive(int32_t pid) override;
    void quitApp(std::vector<int32_t> pids, QuitAppDone done) override;

private:
    SignalResult sendThroughPidfd(int pidfd, int32_t signal, const ProcessIdentity& process);
    SignalResult sendWithoutPidfd(int32_t signal, const ProcessIdentity& process);
    bool stillSameProcess(const ProcessIdentity& process);

    QuitAppHandler quitAppHandler_;
    std::shared_ptr<SignalSystem> system_;
};

}  // namespace yipp
