#pragma once

#include <cstdint>
#include <optional>

namespace yipp {

// The busy fraction of all CPUs between two cumulative tick readings.
class HostCPUCalculator {
public:
    // Busy fraction since the previous call, 0 to 1; stores the new counts either way.
    double busy(uint64_t busyTicks, uint64_t totalTicks);
    void reset() { previous_.reset(); }

private:
    struct Ticks {
        uint64_t busy = 0;
        uint64_t total = 0;
    };
    std::optional<Ticks> previous_;
};

}  // namespace yipp
