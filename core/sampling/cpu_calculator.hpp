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
    void reset();

private:
    std::unordered_map<ProcessIdentity, uint64_t> lastCPU;  // nanoseconds per identity
    std::optional<double> lastTime;                         // seconds
};

}  // namespace yipp
