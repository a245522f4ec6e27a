/*
 * Compares the tracked processes and kill counters of one observation with those of the one
 * before. When the kernel's counter has risen, the processes that disappeared and the growth of
 * each unit's counter are handed to attributeKills, which produces the reports. Each observation
 * then becomes the baseline for the next, so the first one after construction or a reset reports
 * nothing.
 */
#include "core/sampling/kill_watch.hpp"

#include <algorithm>

namespace yipp {

KillWatch::KillWatch(std::shared_ptr<KillCounterSource> source) : source_(std::move(source)) {}

std::vector<KillReport> KillWatch::observe(const std::vector<Entity>& entities) {
    Tracked current = track(entities);
    const std::optional<uint64_t> kernel = source_->kernelKills();
    std::unordered_map<std::string, uint64_t> fresh;
    std::vector<KillReport> reports;
    // Both kernel readings are needed: after a failed one, the next successful reading only sets a
    // new baseline.
    if (previous_ && kernel && kernelKills_ && *kernel > *kernelKills_) {
        reports = attributeKills(vanishedSince(current), evidence(*kernel - *kernelKills_, fresh));
    }
    // Must follow evidence(), which fills `fresh` and still needs the old unit baselines.
    rebaseUnits(current, fresh);
    kernelKills_ = kernel;
    previous_ = std::move(current);
    return reports;
}

void KillWatch::reset() {
    previous_.reset();
    kernelKills_.reset();
    unitKills_.clear();
}

KillWatch::Tracked KillWatch::track(const std::vector<Entity>& entities) const {
    Tracked tracked;
    for (const Entity& entity : entities) {
        for (const ProcessSample& member : entity.members) {
            const RawProcess& process = member.process;
            TrackedProcess entry{process.identity, entity.key, entity.displayName,
                                 process.memoryBytes, process.memoryCgroup};
            // A process on its way out reads as empty; its last real size is what it freed.
            if (entry.memoryBytes == 0 && previous_) {
                // The carried size is stored in the new tracking too, so it survives several empty
                // readings in a row.
                const auto before = previous_->find(process.identity);
                if (before != previous_->end()) entry.memoryBytes = before->second.memoryBytes;
            }
            tracked.emplace(process.identity, std::move(entry));
        }
    }
    return tracked;
}

KillEvidence KillWatch::evidence(uint64_t kernelRise,
                                 std::unordered_map<std::string, uint64_t>& fresh) {
    KillEvidence evidence;
    evidence.kernelKills = kernelRise;
    for (const auto& [cgroup, before] : unitKills_) {
        const std::optional<uint64_t> now = source_->unitKills(cgroup);
        if (!now) continue;
        fresh.emplace(cgroup, *now);
        evidence.unitsRead.insert(cgroup);
        // A unit with no earlier reading counts as read but shows no growth; one going from 3 to 5
        // gives 2.
        if (before && *now > *before) evidence.unitKills.emplace(cgroup, *now - *before);
    }
    return evidence;
}

std::vector<TrackedProcess> KillWatch::vanishedSince(const Tracked& current) const {
    std::vector<TrackedProcess> vanished;
    for (const auto& [identity, process] : *previous_) {
        if (!current.contains(identity)) vanished.push_back(process);
    }
    // A steady order, so that equal candidates always resolve the same way.
    std::sort(vanished.begin(), vanished.end(),
              [](const auto& a, const auto& b) { return a.identity.pid < b.identity.pid; });
    return vanished;
}

void KillWatch::rebaseUnits(const Tracked& current,
                            const std::unordered_map<std::string, uint64_t>& fresh) {
    std::unordered_map<std::string, std::optional<uint64_t>> next;
    for (const auto& [identity, process] : current) {
        if (!process.cgroup || next.contains(*process.cgroup)) continue;
        const std::string& cgroup = *process.cgroup;
        if (const auto read = fresh.find(cgroup); read != fresh.end()) {
            // Reusing the value that evidence() read matters: a second read could take in a newer
            // kill, which would then never show as growth.
            next.emplace(cgroup, read->second);
        } else if (const auto known = unitKills_.find(cgroup); known != unitKills_.end()) {
            // Without a fresh reading the old baseline stays, so a unit's rise seen ahead of the
            // kernel's is still counted later.
            next.emplace(cgroup, known->second);
        } else {
            // A cgroup met for the first time is read now; if that fails, the empty value is kept
            // as its baseline.
            next.emplace(cgroup, source_->unitKills(cgroup));
        }
    }
    unitKills_ = std::move(next);
}

}  // namespace yipp
