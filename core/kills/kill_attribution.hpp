#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/kills/kill_report.hpp"
#include "core/sampling/process_identity.hpp"

namespace yipp {

// A process as the kill watch remembers it from the tick before.
struct TrackedProcess {
    ProcessIdentity identity;
    EntityKey entity;
    std::string displayName;            // the entity's
    uint64_t memoryBytes = 0;           // last known private memory; bytes
    std::optional<std::string> cgroup;  // its memory cgroup, when known

    friend bool operator==(const TrackedProcess&, const TrackedProcess&) = default;
};

// How far the kill counters rose between two ticks.
struct KillEvidence {
    uint64_t kernelKills = 0;                   // rise of the kernel's counter
    std::map<std::string, uint64_t> unitKills;  // rise per memory cgroup, ordered for output
    std::set<std::string> unitsRead;            // cgroups whose counters were read, risen or not

    friend bool operator==(const KillEvidence&, const KillEvidence&) = default;
};

// Names the kills among the candidates (the processes that vanished around the kills, or were
// on their way out), and no further:
// - a cgroup whose counter rose names the entity of its own vanished processes (the one with
//   the most memory when several), or nothing when none of them vanished;
// - kernel kills the cgroups do not explain name an entity only when every other vanished
//   process belongs to that one entity; otherwise something was killed. A process whose
//   cgroup's counter was read and did not rise was not killed, so it is no candidate.
std::vector<KillReport> attributeKills(const std::vector<TrackedProcess>& candidates,
                                       const KillEvidence& evidence);

}  // namespace yipp
