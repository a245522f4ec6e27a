#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/sampling/entity.hpp"
#include "core/sampling/unit_disk_source.hpp"

namespace yipp {

// An app's disk rate from its units' own counters: each unit its members run in is read once a
// tick, and the growth since the last tick over the time between goes to the app. A unit first
// seen, or whose counter went back, counts 0 for that tick. Units none of whose processes make
// an app, and units the source does not count, are left to per-process readings.
class UnitDiskCalculator {
public:
    // `units` may be null: then no unit is counted.
    explicit UnitDiskCalculator(std::shared_ptr<UnitDiskSource> units);

    // Sets the app entities' diskBytesPerSecond from their units; `now` is seconds on the
    // caller's monotonic clock. Gives the units it counted, whose members' own readings must
    // not be added again.
    std::unordered_set<std::string> credit(std::vector<Entity>& entities, double now);
    void reset();

private:
    std::shared_ptr<UnitDiskSource> units_;
    std::unordered_map<std::string, uint64_t> lastUnits_;  // bytes per unit
    std::optional<double> lastTime_;                       // seconds
};

}  // namespace yipp
