#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The CPU counters of cgroups and where their hierarchies are mounted. Text in, value or nothing
// out; none of them throws.
namespace yipp::procfs {

// "usage_usec" of a cgroup v2 cpu.stat, in microseconds.
std::optional<uint64_t> parseCpuStatUsage(std::string_view text);
// A cgroup v1 cpuacct.usage: one number, nanoseconds.
std::optional<uint64_t> parseCpuacctUsage(std::string_view text);

// Where /proc/self/mountinfo says the cgroup hierarchies that count CPU and disk, and the v1
// freezer, are mounted.
struct CgroupCpuMounts {
    std::optional<std::string> unified;  // the cgroup v2 hierarchy
    std::optional<std::string> cpuacct;  // the v1 hierarchy with the cpuacct controller
    std::optional<std::string> freezer;  // the v1 hierarchy with the freezer controller
    std::optional<std::string> blkio;    // the v1 hierarchy with the blkio controller

    friend bool operator==(const CgroupCpuMounts&, const CgroupCpuMounts&) = default;
};
// Only mounts of a hierarchy's root count: a mount of a part of it would misplace every path.
CgroupCpuMounts parseCgroupCpuMounts(std::string_view mountinfo);

}  // namespace yipp::procfs
