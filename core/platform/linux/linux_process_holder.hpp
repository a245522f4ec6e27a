#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/actions/process_signaller.hpp"
#include "core/pausing/pause_system.hpp"
#include "core/platform/linux/proc_directory.hpp"

namespace yipp {

// Processes one by one: their unit from /proc/<pid>/cgroup, signals through the identity-checked
// signaller (the one Quit uses), the stopped state from their stat line, and nice 19 with the
// idle I/O class.
class LinuxProcessHolder : public ProcessHolder {
public:
    LinuxProcessHolder(std::shared_ptr<ProcessSignaller> signaller,
                       const std::string& procRoot = "/proc");

    UnitPlace placeOf(const ProcessIdentity& process) override;
    SignalResult signal(int32_t signal, const ProcessIdentity& process) override;
    bool isStopped(const ProcessIdentity& process) override;
    std::optional<std::string> lowerPriority(const ProcessIdentity& process) override;

private:
    // The stat line of exactly this incarnation; nothing once the pid holds another process.
    std::optional<std::string> statOf(const ProcessIdentity& process);

    std::shared_ptr<ProcessSignaller> signaller_;
    std::string procRoot_;
    ProcDirectory proc_;
};

// The processes above `pid` up to init, nearest first: the terminal and shell a program was
// started from, and whatever started them.
std::vector<int32_t> processAncestors(int32_t pid, const std::string& procRoot = "/proc");

}  // namespace yipp
