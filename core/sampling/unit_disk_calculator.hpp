#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sampling/entity.hpp"
#include "core/sampling/process_identity.hpp"
#include "core/sampling/unit_disk_source.hpp"

namespace yipp {

// An app's disk rate from its units' own counters: each unit its members run in is read once a
// tick, and the growth since the last tick over the time between goes to the app. A unit first
// seen, or whose counter went back, counts 0 for that tick. Units none of whose processes make
// an app, and units the source does not count, are left to per-process readings.
// A unit whose counter could not be read is not asked again until its oldest process changes
// (it was made anew) or `retrySeconds` have passed: a unit without the io controller stays so.
// What is kept of a unit is updated in place: a steady unit costs no allocation per tick.
class UnitDiskCalculator {
public:
    static constexpr double retrySeconds = 60;

    // `units` may be null: then no unit is counted.
    explicit UnitDiskCalculator(std::shared_ptr<UnitDiskSource> units);

    // Sets the app entities' diskBytesPerSecond from their units; `now` is seconds on the
    // caller's monotonic clock.
    void credit(std::vector<Entity>& entities, double now);
    // Whether the last credit counted the unit itself, so its members' own readings must not be
    // added again.
    bool counted(const std::string& unit) const;
    void reset();

private:
    struct Unit {
        uint64_t tick = 0;               // the last tick an app's process was in it
        std::size_t owner = 0;           // that tick's app, the first listed
        ProcessIdentity oldest;          // its oldest process that tick
        std::optional<uint64_t> bytes;   // at the last read, while it counted
        bool counted = false;            // read this tick
        std::optional<double> failedAt;  // seconds, when its counter could not be read
        ProcessIdentity oldestAtFailure;
    };

    void noteMembers(const std::vector<Entity>& entities);
    void read(const std::string& name, Unit& unit, std::vector<Entity>& entities, double now,
              double elapsed);

    std::shared_ptr<UnitDiskSource> source_;
    std::unordered_map<std::string, Unit> units_;
    uint64_t tick_ = 0;
    std::optional<double> lastTime_;  // seconds
};

}  // namespace yipp
