#pragma once

#include <string>

#include "core/actions/signal_system.hpp"
#include "core/platform/linux/process_start_reader.hpp"

namespace yipp {

// pidfd_open, pidfd_send_signal, kill and close, with start times read from procfs.
class LinuxSignalSystem : public SignalSystem {
public:
    explicit LinuxSignalSystem(std::string procRoot = "/proc");

    int pidfdOpen(int32_t pid) override;
    int pidfdSendSignal(int pidfd, int signal) override;
    int kill(int32_t pid, int signal) override;
    void closeDescriptor(int fd) override;
    std::optional<uint64_t> startTicks(int32_t pid) override;

private:
    ProcessStartReader startReader_;
};

}  // namespace yipp
