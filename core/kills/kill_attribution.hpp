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
    bool grew = false;                  // its memory rose at its last reading

    friend bool operator==(const TrackedProcess&, const TrackedProcess&) = default;
};

// How far the kill counters rose between two ticks.
struct KillEvidence {
    uint64_t kernelKills = 0;                   // rise of the kernel's counter
    std::map<std::string, uint64_t> unitKills;  // rise per memory cgroup, ordered for output
    std::set<std::string> unitsRead;            // cgroups whose counters were read, risen or not
    std::vector<AnnouncedKill> logged;          // the kills the kernel's log told of

    friend bool operator==(const KillEvidence&, const KillEvidence&) = default;
};

// Names the kills among the candidates (the processes that vanished around the kills, or were
// on their way out), and no further:
// - a kill the kernel's log tells of names the candidate with its pid, or nothing when no
//   candidate has it;
// - a cgroup whose counter rose names its vanished processes' entity when they all belong to
//   one, or nothing (something in that cgroup was killed);
// - kernel kills the cgroups do not explain name an entity only when every other vanished
//   process belongs to that one entity; otherwise something was killed. A process whose
//   cgroup's counter was read and did not rise was not killed, so it is no candidate.
// A victim named by elimination is still doubtful, and left unnamed, when none of its processes
// grew while a living process of another entity in its cgroup (`living`) did: the one that grew
// is as likely the one killed, and the candidate may simply have exited.
std::vector<KillReport> attributeKills(const std::vector<TrackedProcess>& candidates,
                                       const KillEvidence& evidence,
                                       const std::vector<TrackedProcess>& living = {});

}  // namespace yipp
