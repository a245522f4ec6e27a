#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sampling/entity.hpp"
#include "core/sampling/process_identity.hpp"

namespace yipp {

// The disk rate of processes outside counted units, from their own cumulative counters
// (RawProcess::diskBytes): the growth since the process's last reading over the time between
// goes to its entity. A process first seen, or without a reading, counts 0 for that tick.
class ProcessDiskCalculator {
public:
    // Whether a unit's own counter already covers its members this tick.
    using CountedUnit = std::function<bool(const std::string& unit)>;

    // Adds to each entity what its members outside counted units read and wrote; `now` is
    // seconds on the caller's monotonic clock.
    void credit(std::vector<Entity>& entities, const CountedUnit& counted, double now);
    void reset();

private:
    struct Reading {
        uint64_t bytes = 0;  // read and written, as the process last said
        uint64_t tick = 0;   // the last tick that listed it
    };
    std::unordered_map<ProcessIdentity, Reading> lastBytes_;
    uint64_t tick_ = 0;
    std::optional<double> lastTime_;  // seconds
};

}  // namespace yipp
