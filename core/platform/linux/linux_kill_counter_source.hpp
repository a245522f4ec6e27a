#pragma once

#include <string>

#include "core/kills/kill_counter_source.hpp"
#include "core/platform/linux/kernel_log_reader.hpp"
#include "core/platform/linux/proc_directory.hpp"

namespace yipp {

// The kernel's OOM kill counter from /proc/vmstat (readable by everyone) and each memory
// cgroup's from memory.events (cgroup v2) or memory.oom_control (the v1 memory controller);
// the kills themselves from the kernel's log where the user may read it.
// Called from the sampler's thread only, one call at a time.
class LinuxKillCounterSource : public KillCounterSource {
public:
    explicit LinuxKillCounterSource(const std::string& procRoot = "/proc",
                                    const std::string& cgroupRoot = "/sys/fs/cgroup");

    std::optional<uint64_t> kernelKills() override;
    std::optional<uint64_t> unitKills(const std::string& cgroup) override;
    std::vector<AnnouncedKill> loggedKills() override { return log_.kills(); }

private:
    KernelLogReader log_;
    ProcDirectory proc_;
    KeptFile vmstat_{proc_, "vmstat"};
    ProcDirectory cgroups_;
    bool memoryOnV1_ = false;  // the memory controller has a v1 hierarchy of its own
    std::string text_;
};

}  // namespace yipp
