#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/kills/kill_attribution.hpp"
#include "core/kills/kill_counter_source.hpp"
#include "core/sampling/entity.hpp"

namespace yipp {

// Notices the system's out-of-memory kills between two ticks and names what it killed, from the
// kill counters and the processes that vanished meanwhile. It only reports; it never acts.
// Each tick reads the counters first (`countKills`) and the process list after them
// (`observe`), so a counted kill is always matched against a list taken after it. Its victim may
// have gone from the list before the counters' previous read, or may still be on its way out
// (listed with no memory left): the processes that vanished in the tick before and those on
// their way out are candidates too.
// Where the user may read the kernel's log, the kills it tells of name their victims outright.
// Steady state costs one counter read per tick; cgroup counters are read when a cgroup is first
// seen and after the kernel's counter moved. What is kept of each process and cgroup is updated
// in place, so a steady process costs no allocation per tick.
class KillWatch {
public:
    explicit KillWatch(std::shared_ptr<KillCounterSource> source);

    // Reads the kill counters; call before taking the tick's process list.
    void countKills();
    // The kills counted by the last `countKills`, given this tick's entities.
    std::vector<KillReport> observe(const std::vector<Entity>& entities);
    // Forgets the previous tick: after a gap, vanished processes say nothing about a kill.
    void reset();

private:
    struct Tracked {
        TrackedProcess process;
        uint64_t tick = 0;  // the last tick that listed it
    };
    struct UnitCount {
        std::optional<uint64_t> kills;  // nothing where it could not be read
        uint64_t tick = 0;              // the last tick that listed a process in it
    };
    using Identities = std::unordered_set<ProcessIdentity>;

    void track(const std::vector<Entity>& entities, Identities& dying);
    KillEvidence evidence(uint64_t kernelRise);
    std::vector<TrackedProcess> takeVanished();
    std::vector<TrackedProcess> candidates(const std::vector<TrackedProcess>& vanished,
                                           const Identities& dying) const;
    // The processes this tick lists that are not on their way out.
    std::vector<TrackedProcess> living(const Identities& dying) const;
    void rebaseUnits();

    std::shared_ptr<KillCounterSource> source_;
    // The processes of the last tick (and, while one is observed, of this one).
    std::unordered_map<ProcessIdentity, Tracked> tracked_;
    uint64_t tick_ = 0;
    bool watching_ = false;                  // false before the first tick
    std::optional<uint64_t> kernelKills_;    // the counter at its last read
    std::optional<KillEvidence> pending_;    // counted by `countKills`, not yet attributed
    std::vector<TrackedProcess> lingering_;  // vanished in the previous tick, not yet named
    Identities named_;  // processes a report named in the previous tick, never named twice
    // Per cgroup, at its last read; nothing where it could not be read, so it is not asked again
    // each tick.
    std::unordered_map<std::string, UnitCount> unitKills_;
};

}  // namespace yipp
