#pragma once

#include <cstdint>
#include <optional>

namespace yipp {

// The rate of a cumulative counter between two readings, per second.
class CounterRate {
public:
    // Units per second since the previous call, 0 on the first call, when time did not move
    // forward, or when the counter went back (a device removed, a counter reset); stores the
    // new reading either way. `now`: seconds on a monotonic clock.
    double perSecond(uint64_t count, double now);
    void reset() { previous_.reset(); }

private:
    struct Reading {
        uint64_t count = 0;
        double time = 0;
    };
    std::optional<Reading> previous_;
};

}  // namespace yipp
