#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace yipp {

// The kernel's disk counters of the desktop's app units; the live one reads their cgroups.
// Called from the sampler's thread only, one call at a time.
class UnitDiskSource {
public:
    virtual ~UnitDiskSource() = default;

    // The bytes the unit has read and written since it was made, its ended processes and their
    // page-cache writeback included. `unit` is a RawProcess::cpuUnit. Nothing when it is gone,
    // unreadable or not counted (no io controller on the unit).
    virtual std::optional<uint64_t> diskBytes(const std::string& unit) = 0;
};

}  // namespace yipp
