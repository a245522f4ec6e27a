#pragma once

#include <cstdint>
#include <string>

#include "core/judgement/bowl.hpp"
#include "core/judgement/limits.hpp"
#include "core/sampling/machine_state.hpp"
#include "core/sampling/resource.hpp"
#include "core/sampling/system_info.hpp"

namespace yipp {

// The texts every popover and settings view uses for values, durations, bowls and limits.
struct Formatting {
    // CPU as a whole percentage ("150%"); memory as a byte count in binary units ("1.5 GB").
    static std::string value(double x, Resource resource);

    // "45s", "1m 30s" under an hour; "1h 5m", "2h" from an hour on. Negative counts as 0.
    static std::string duration(double seconds);

    // "Big — a bit more"; technical: "Big — up to 3.6 GB", "Bottomless — no memory limit".
    // `shared` holds the memory threshold the bowl scales.
    static std::string bowl(Bowl bowl, const Limits& shared, bool technical,
                            uint64_t physicalMemory = SystemInfo::physicalMemory());

    // "Barks at 100% after 3m".
    static std::string limit(const Limits& limits, Resource resource,
                             uint64_t physicalMemory = SystemInfo::physicalMemory());
};

}  // namespace yipp
