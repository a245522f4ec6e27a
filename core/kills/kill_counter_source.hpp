#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/kills/kill_report.hpp"

namespace yipp {

// The system's out-of-memory kill counters; the live one reads /proc/vmstat and cgroup files.
class KillCounterSource {
public:
    virtual ~KillCounterSource() = default;

    // The kernel's count of OOM kills since boot; nothing when unreadable. Cheap: every tick.
    virtual std::optional<uint64_t> kernelKills() = 0;
    // The kills counted in one memory cgroup (as a process's cgroup file names it); nothing when
    // the cgroup is gone or unreadable. Asked only for new cgroups and after a kernel kill.
    virtual std::optional<uint64_t> unitKills(const std::string& cgroup) = 0;
    // The kills the kernel's log has told of since the last call, where the user may read that
    // log; none elsewhere. Asked only after the kernel's counter moved.
    virtual std::vector<AnnouncedKill> loggedKills() { return {}; }
};

}  // namespace yipp
