#pragma once

#include <cstdint>
#include <optional>

namespace yipp {

// The system calls PosixSignaller makes. Each call answers a value ≥ 0 on success or the
// negated errno, so no errno crosses the interface.
class SignalSystem {
public:
    virtual ~SignalSystem() = default;

    // A descriptor that pins the process holding `pid`.
    virtual int pidfdOpen(int32_t pid) = 0;
    virtual int pidfdSendSignal(int pidfd, int signal) = 0;
    virtual int kill(int32_t pid, int signal) = 0;
    virtual void closeDescriptor(int fd) = 0;
    // When the process now holding `pid` started, in the kernel's own clock ticks after boot.
    virtual std::optional<uint64_t> startTicks(int32_t pid) = 0;
};

}  // namespace yipp
