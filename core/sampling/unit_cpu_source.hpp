#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace yipp {

// The kernel's CPU counters of the desktop's app units; the live one reads their cgroups.
// Called from the sampler's thread only, one call at a time.
class UnitCpuSource {
public:
    virtual ~UnitCpuSource() = default;

    // The CPU time the unit has used since it was made, in nanoseconds, including its processes
    // that already ended. `unit` is a RawProcess::cpuUnit. Nothing when it is gone or unreadable.
    virtual std::optional<uint64_t> cpuNanos(const std::string& unit) = 0;
};

}  // namespace yipp
