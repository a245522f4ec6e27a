#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/sampling/raw_process.hpp"

namespace yipp {

// Turns two successive cumulative CPU readings into a percentage of one core.
class CPUCalculator {
public:
    // `now` is seconds on the caller's monotonic clock.
    std::vector<ProcessSample> samples(const std::vector<RawProcess>& records, double now);
    // The same into `samples`, assigning over what it held so its strings keep their storage.
    void samplesInto(const std::vector<RawProcess>& records, double now,
                     std::vector<ProcessSample>& samples);
    void reset();

private:
    struct Last {
        uint64_t nanos = 0;
        uint64_t tick = 0;  // the tick that last saw it
    };
    // Updated in place; a process not seen in a tick is dropped after it.
    std::unordered_map<ProcessIdentity, Last> lastCPU;
    uint64_t tick_ = 0;
    std::optional<double> lastTime;  // seconds
};

}  // namespace yipp
