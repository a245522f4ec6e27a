#pragma once

#include <cstdint>
#include <string>

#include "core/sampling/resource.hpp"

namespace yipp {

// The texts every popover and settings view uses for values, durations, bowls and limits.
struct Formatting {
    // CPU as a whole percentage ("150%"); memory as a byte count in binary units ("1.5 GB").
    static std::string value(double x, Resource resource);

    // "45s", "1m 30s" under an hour; "1h 5m", "2h" from an hour on. Negative counts as 0.
    static std::string duration(double seconds);
};

}  // namespace yipp
