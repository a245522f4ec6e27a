#include "core/actions/posix_signaller.hpp"

#include <cerrno>

namespace yipp {

namespace {

SignalResult resultOf(int callResult) {
    if (callResult >= 0) return SignalResult::sent();
    if (callResult == -EPERM) return SignalResult::notAllowed();
    if (callResult == -ESRCH) return SignalResult::alreadyGone();
    return SignalResult::failed(-callResult);
}

// pidfd_open never answers EPERM by itself; a sandbox that forbids it does.
bool pidfdUnavailable(int openResult) {
    return openResult == -ENOSYS || openResult == -EPERM;
}

}  // namespace

PosixSignaller::PosixSignaller(QuitAppHandler quitAppHandler, std::shared_ptr<SignalSystem> system)
    : quitAppHandler_(std::move(quitAppHandler)), system_(std::move(system)) {}

SignalResult PosixSignaller::send(int32_t signal, const ProcessIdentity& process) {
    // 0 and negative ids address process groups or every process.
    if (process.pid <= 0) return SignalResult::failed(EINVAL);
    const int pidfd = system_->pidfdOpen(process.pid);
    if (pidfdUnavailable(pidfd)) return sendWithoutPidfd(signal, process);
    if (pidfd < 0) return resultOf(pidfd);
    const SignalResult result = sendThroughPidfd(pidfd, signal, process);
    system_->closeDescriptor(pidfd);
    return result;
}

bool PosixSignaller::isAlive(int32_t pid) {
    if (pid <= 0) return false;
    const int result = system_->kill(pid, 0);
    return result >= 0 || result == -EPERM;
}

void PosixSignaller::quitApp(std::vector<int32_t> pids, QuitAppDone done) {
    // Non-positive ids name no process of their own.
    std::erase_if(pids, [](int32_t pid) { return pid <= 0; });
    if (pids.empty() || !quitAppHandler_) {
        done(false);
        return;
    }
    quitAppHandler_(std::move(pids), std::move(done));
}

SignalResult PosixSignaller::sendThroughPidfd(int pidfd, int32_t signal,
                                              const ProcessIdentity& process) {
    // The descriptor pins one process; if it is not the one the user saw, leave it alone.
    if (!stillSameProcess(process)) return SignalResult::alreadyGone();
    return resultOf(system_->pidfdSendSignal(pidfd, signal));
}

SignalResult PosixSignaller::sendWithoutPidfd(int32_t signal, const ProcessIdentity& process) {
    if (!stillSameProcess(process)) return SignalResult::alreadyGone();
    return resultOf(system_->kill(process.pid, signal));
}

bool PosixSignaller::stillSameProcess(const ProcessIdentity& process) {
    // Exact: a process that took the pid a single tick later is another process.
    const std::optional<uint64_t> actual = system_->startTicks(process.pid);
    return actual && *actual == process.startTicks;
}

}  // namespace yipp
