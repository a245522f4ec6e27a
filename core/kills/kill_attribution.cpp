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
};

// The vanished entities with their summed memory, in first-seen order.
std::vector<Candidate> byEntity(const std::vector<const TrackedProcess*>& processes) {
    std::vector<Candidate> candidates;
    std::unordered_map<EntityKey, std::size_t> index;
    for (const TrackedProcess* process : processes) {
        const auto [found, inserted] = index.emplace(process->entity, candidates.size());
        if (inserted) candidates.push_back({process->entity, process->displayName, 0});
        candidates[found->second].memoryBytes += process->memoryBytes;
    }
    return candidates;
}

KillReport unnamed(uint64_t count, std::optional<std::string> unit) {
    KillReport report;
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

const Candidate& largest(const std::vector<Candidate>& candidates) {
    const Candidate* best = &candidates.front();
    for (const Candidate& candidate : candidates) {
        if (candidate.memoryBytes > best->memoryBytes) best = &candidate;
    }
    return *best;
}

}  // namespace

std::vector<KillReport> attributeKills(const std::vector<TrackedProcess>& vanished,
                                       const KillEvidence& evidence) {
    std::vector<KillReport> reports;
    std::vector<bool> explained(vanished.size(), false);
    uint64_t unitTotal = 0;
    for (const auto& [cgroup, rise] : evidence.unitKills) {
        if (rise == 0) continue;
        unitTotal += rise;
        std::vector<const TrackedProcess*> members;
        for (std::size_t i = 0; i < vanished.size(); ++i) {
            if (vanished[i].cgroup != cgroup) continue;
            members.push_back(&vanished[i]);
            explained[i] = true;
        }
        // The unit's own processes are the only ones its counter speaks for.
        reports.push_back(members.empty() ? unnamed(rise, cgroup)
                                          : named(largest(byEntity(members)), rise, cgroup));
    }
    if (evidence.kernelKills <= unitTotal) return reports;

    const uint64_t rest = evidence.kernelKills - unitTotal;
    std::vector<const TrackedProcess*> others;
    for (std::size_t i = 0; i < vanished.size(); ++i) {
        const auto& cgroup = vanished[i].cgroup;
        const bool clearedByItsUnit = cgroup && evidence.unitsRead.contains(*cgroup);
        if (!explained[i] && !clearedByItsUnit) others.push_back(&vanished[i]);
    }
    const std::vector<Candidate> candidates = byEntity(others);
    reports.push_back(candidates.size() == 1 ? named(candidates.front(), rest, std::nullopt)
                                             : unnamed(rest, std::nullopt));
    return reports;
}

}  // namespace yipp
