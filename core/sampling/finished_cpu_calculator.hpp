#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/sampling/entity.hpp"
#include "core/sampling/unit_cpu_source.hpp"

namespace yipp {

// The CPU that readings of live processes miss: processes that started and ended between two
// ticks, and the last moments of those that ended. The kernel keeps both:
// - an app unit's cgroup counts all its processes, so an app entity gets the growth of its
//   units' counters beyond what their live processes showed;
// - a parent's reaped-children time grows by every child it reaped, so the growth beyond the
//   last readings of the children seen alive goes to the parent's entity (with what a child
//   that started during the watch had used before it was first seen). Not for the user's
//   service manager (it reaps every unit and orphan) nor for a process in a counted unit (the
//   unit has it already), so nothing is counted twice.
// Per-process figures stay as they are: a process first seen still counts 0.
class FinishedCpuCalculator {
public:
    // `units` may be null: then no unit is counted. `logicalCores` bounds a parent's credit to
    // what the machine could have done in the interval.
    FinishedCpuCalculator(std::shared_ptr<UnitCpuSource> units, int logicalCores);

    // Adds each entity's finished CPU; `now` is seconds on the caller's monotonic clock.
    void credit(std::vector<Entity>& entities, double now);
    void reset();

private:
    struct Reading {
        int32_t ppid = 0;
        uint64_t cpuNanos = 0;       // its own time
        uint64_t childrenNanos = 0;  // its reaped children's time
        // Both times as first seen, for a process that started since the tick before: used in
        // that short span, which its own readings never showed. 0 for a process already there
        // when watching began, whose past is not this watch's to count.
        uint64_t unseenAtStart = 0;
        bool inCountedUnit = false;
        uint64_t tick = 0;  // the last tick that saw it
    };
    struct Located {
        int32_t pid = 0;
        std::size_t entity = 0;
        const RawProcess* process = nullptr;
        bool inCountedUnit = false;
    };
    // This tick's processes, ascending by pid (the first listed where a pid shows twice); its
    // storage is kept from tick to tick.
    class Index {
    public:
        void clear() { byPid_.clear(); }
        void add(const Located& located) { byPid_.push_back(located); }
        void sort();
        const Located* find(int32_t pid) const;
        const std::vector<Located>& all() const { return byPid_; }

    private:
        std::vector<Located> byPid_;
    };

    std::unordered_set<std::string> creditUnits(std::vector<Entity>& entities, double elapsed);
    void creditParents(std::vector<Entity>& entities, const Index& index, double elapsed) const;
    void keepReadings(const Index& index);
    std::unordered_map<int32_t, uint64_t> seenTimeOfVanished(
        const Index& index, std::unordered_set<int32_t>& blocked) const;

    std::shared_ptr<UnitCpuSource> units_;
    double logicalCores_ = 1;
    std::unordered_map<ProcessIdentity, Reading> lastProcesses_;  // updated in place
    Index index_;
    uint64_t tick_ = 0;
    std::unordered_map<std::string, uint64_t> lastUnits_;  // nanoseconds per unit
    std::optional<double> lastTime_;                       // seconds
};

}  // namespace yipp
