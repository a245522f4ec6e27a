/*
 * Shares a rise in the kill counters out among the processes that vanished, in three passes that
 * run from the strongest evidence to the weakest. Kills the kernel's log names by pid come first,
 * then the rise left in each cgroup, then the kernel kills that neither explains. The passes share
 * `explained`, which runs parallel to the candidates and keeps a process used by one pass out of
 * the later ones, and the remaining counts, which fall as logged kills are accounted for. The last
 * two passes name a victim only by elimination.
 */
#include "core/kills/kill_attribution.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace yipp {

namespace {

struct Candidate {
    EntityKey entity;
    std::string displayName;
    uint64_t memoryBytes = 0;
    std::optional<std::string> cgroup;  // the first process's
    bool grew = false;                  // any of its processes
};

// The entities with their summed memory, in first-seen order.
std::vector<Candidate> byEntity(const std::vector<const TrackedProcess*>& processes) {
    std::vector<Candidate> candidates;
    std::unordered_map<EntityKey, std::size_t> index;
    for (const TrackedProcess* process : processes) {
        // `candidates.size()` is the place a new entry will take, so it must be read before the
        // push below. For an entity already seen, `found` gives its earlier place.
        const auto [found, inserted] = index.emplace(process->entity, candidates.size());
        if (inserted) {
            candidates.push_back(
                {process->entity, process->displayName, 0, process->cgroup, false});
        }
        Candidate& candidate = candidates[found->second];
        candidate.memoryBytes += process->memoryBytes;
        candidate.grew = candidate.grew || process->grew;
    }
    return candidates;
}

KillReport unnamed(uint64_t count, std::optional<std::string> unit) {
    KillReport report;
    // Clamps a rise too large for the 32-bit field, which a plain cast would wrap to a smaller
    // number.
    report.count = static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
    report.unit = std::move(unit);
    return report;
}

KillReport named(const Candidate& candidate, uint64_t count, std::optional<std::string> unit) {
    KillReport report = unnamed(count, std::move(unit));
    report.entity = candidate.entity;
    report.displayName = candidate.displayName;
    report.memoryBytes = candidate.memoryBytes;
    return report;
}

// Another entity's process in the same cgroup grew while the candidate did not.
bool overshadowed(const Candidate& candidate, const std::vector<TrackedProcess>& living) {
    // A candidate that grew is not doubted, and one without a cgroup has no neighbours to compare
    // with; without that test, two unknown cgroups would compare equal.
    if (candidate.grew || !candidate.cgroup) return false;
    return std::any_of(living.begin(), living.end(), [&](const TrackedProcess& process) {
        return process.grew && process.cgroup == candidate.cgroup &&
               process.entity != candidate.entity;
    });
}

// Named only when the processes are of one entity and nothing else makes that doubtful.
KillReport byElimination(const std::vector<const TrackedProcess*>& processes, uint64_t count,
                         std::optional<std::string> unit,
                         const std::vector<TrackedProcess>& living) {
    const std::vector<Candidate> candidates = byEntity(processes);
    // No processes at all also ends here, so the kill is still reported, only without a name.
    if (candidates.size() != 1 || overshadowed(candidates.front(), living))
        return unnamed(count, std::move(unit));
    return named(candidates.front(), count, std::move(unit));
}

struct Remaining {
    uint64_t kernel = 0;
    std::map<std::string, uint64_t> units;
};

// The kills the kernel's log names, taken out of the counts they explain.
std::vector<KillReport> fromLog(const std::vector<TrackedProcess>& candidates,
                                const KillEvidence& evidence, std::vector<bool>& explained,
                                Remaining& remaining) {
    std::vector<KillReport> reports;
    for (const AnnouncedKill& kill : evidence.logged) {
        // The counter sets the limit: with a rise of 1 and two logged kills, only the first is
        // reported.
        if (remaining.kernel == 0) break;
        --remaining.kernel;
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const auto& c) { return c.identity.pid == kill.pid; });
        if (found == candidates.end()) {
            reports.push_back(unnamed(1, std::nullopt));
            continue;
        }
        explained[static_cast<std::size_t>(found - candidates.begin())] = true;
        std::optional<std::string> unit;
        if (found->cgroup) {
            const auto rise = remaining.units.find(*found->cgroup);
            if (rise != remaining.units.end() && rise->second > 0) {
                // Takes the kill out of its cgroup's rise too, or the cgroup pass would report it
                // a second time.
                --rise->second;
                unit = found->cgroup;
            }
        }
        reports.push_back(named(byEntity({&*found}).front(), 1, std::move(unit)));
    }
    return reports;
}

}  // namespace

std::vector<KillReport> attributeKills(const std::vector<TrackedProcess>& vanished,
                                       const KillEvidence& evidence,
                                       const std::vector<TrackedProcess>& living) {
    std::vector<bool> explained(vanished.size(), false);
    Remaining remaining{evidence.kernelKills, evidence.unitKills};
    // The log's kills were counted by the kernel's counter and their cgroups'; the counts left
    // are the kills it did not tell of.
    std::vector<KillReport> reports = fromLog(vanished, evidence, explained, remaining);
    uint64_t unitTotal = 0;
    for (const auto& [cgroup, rise] : remaining.units) {
        if (rise == 0) continue;
        unitTotal += rise;
        std::vector<const TrackedProcess*> members;
        for (std::size_t i = 0; i < vanished.size(); ++i) {
            if (explained[i] || vanished[i].cgroup != cgroup) continue;
            members.push_back(&vanished[i]);
            // Marked even when elimination then names nobody, so that these processes are not
            // considered again for the kernel kills left over.
            explained[i] = true;
        }
        // The unit's own processes are the only ones its counter speaks for.
        reports.push_back(members.empty() ? unnamed(rise, cgroup)
                                          : byElimination(members, rise, cgroup, living));
    }
    if (remaining.kernel <= unitTotal) return reports;

    // With a kernel rise of 3 and one logged candidate in a cgroup that rose by 2, the log leaves
    // 2 and 1, the cgroup pass reports 1, and `rest` is 1. The return above keeps this unsigned
    // subtraction from wrapping.
    const uint64_t rest = remaining.kernel - unitTotal;
    std::vector<const TrackedProcess*> others;
    for (std::size_t i = 0; i < vanished.size(); ++i) {
        const auto& cgroup = vanished[i].cgroup;
        // A cgroup whose whole rise the log used up was read too, so its other processes are
        // cleared as well.
        const bool clearedByItsUnit = cgroup && evidence.unitsRead.contains(*cgroup);
        if (!explained[i] && !clearedByItsUnit) others.push_back(&vanished[i]);
    }
    reports.push_back(byElimination(others, rest, std::nullopt, living));
    return reports;
}

}  // namespace yipp
