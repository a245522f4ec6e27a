/*
 * Passes process signals and pidfd calls straight to the kernel, with start times coming from a
 * procfs reader.
 */
#include "core/platform/linux/linux_signal_system.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace yipp {

namespace {

// Folds the -1 and errno convention into one number: a failed call with ESRCH returns -ESRCH, and
// success returns the result itself. It must run directly after the call, before errno can change.
int resultOrErrno(long result) {
    return result < 0 ? -errno : static_cast<int>(result);
}

}  // namespace

LinuxSignalSystem::LinuxSignalSystem(std::string procRoot) : startReader_(std::move(procRoot)) {}

int LinuxSignalSystem::pidfdOpen(int32_t pid) {
    return resultOrErrno(syscall(SYS_pidfd_open, pid, 0U));
}

int LinuxSignalSystem::pidfdSendSignal(int pidfd, int signal) {
    return resultOrErrno(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0U));
}

int LinuxSignalSystem::kill(int32_t pid, int signal) {
    return resultOrErrno(::kill(pid, signal));
}

void LinuxSignalSystem::closeDescriptor(int fd) {
    ::close(fd);
}

std::optional<uint64_t> LinuxSignalSystem::startTicks(int32_t pid) {
    return startReader_.startTicks(pid);
}

}  // namespace yipp
