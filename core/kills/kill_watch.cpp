#include "core/kills/kill_watch.hpp"

#include <algorithm>

namespace yipp {

namespace {

bool byPid(const TrackedProcess& a, const TrackedProcess& b) {
    return a.identity.pid < b.identity.pid;
}

// The candidates the reports name: those of a named entity (in the report's cgroup, if any).
std::unordered_set<ProcessIdentity> namedBy(const std::vector<KillReport>& reports,
                                            const std::vector<TrackedProcess>& candidates) {
    std::unordered_set<ProcessIdentity> named;
    for (const TrackedProcess& process : candidates) {
        const bool isNamed = std::any_of(reports.begin(), reports.end(), [&](const auto& report) {
            return report.entity == process.entity &&
                   (!report.unit || report.unit == process.cgroup);
        });
        if (isNamed) named.insert(process.identity);
    }
    return named;
}

}  // namespace

KillWatch::KillWatch(std::shared_ptr<KillCounterSource> source) : source_(std::move(source)) {}

void KillWatch::countKills() {
    const std::optional<uint64_t> kernel = source_->kernelKills();
    if (previous_ && kernel && kernelKills_ && *kernel > *kernelKills_) {
        pending_ = evidence(*kernel - *kernelKills_);
        pending_->logged = source_->loggedKills();
    }
    kernelKills_ = kernel;
}

std::vector<KillReport> KillWatch::observe(const std::vector<Entity>& entities) {
    Identities dying;
    Tracked current = track(entities, dying);
    std::vector<KillReport> reports;
    Identities named;
    const std::vector<TrackedProcess> vanished =
        previous_ ? vanishedSince(current) : std::vector<TrackedProcess>{};
    if (pending_) {
        const std::vector<TrackedProcess> pool = candidates(vanished, current, dying);
        reports = attributeKills(pool, *pending_, living(current, dying));
        named = namedBy(reports, pool);
        pending_.reset();
    }
    lingering_.clear();
    for (const TrackedProcess& process : vanished) {
        if (!named.contains(process.identity)) lingering_.push_back(process);
    }
    // A named process still on its way out stays named until it is gone.
    for (const ProcessIdentity& identity : named_) {
        if (current.contains(identity)) named.insert(identity);
    }
    named_ = std::move(named);
    rebaseUnits(current);
    previous_ = std::move(current);
    return reports;
}

void KillWatch::reset() {
    previous_.reset();
    kernelKills_.reset();
    pending_.reset();
    lingering_.clear();
    named_.clear();
    unitKills_.clear();
}

KillWatch::Tracked KillWatch::track(const std::vector<Entity>& entities, Identities& dying) const {
    Tracked tracked;
    for (const Entity& entity : entities) {
        for (const ProcessSample& member : entity.members) {
            const RawProcess& process = member.process;
            TrackedProcess entry{process.identity, entity.key, entity.displayName,
                                 process.memoryBytes, process.memoryCgroup};
            const TrackedProcess* before = nullptr;
            if (previous_) {
                const auto found = previous_->find(process.identity);
                if (found != previous_->end()) before = &found->second;
            }
            entry.grew = before && entry.memoryBytes > before->memoryBytes;
            // A process on its way out reads as empty; its last real size is what it freed.
            if (entry.memoryBytes == 0 && before && before->memoryBytes > 0) {
                entry.memoryBytes = before->memoryBytes;
                entry.grew = before->grew;
                dying.insert(process.identity);
            }
            tracked.emplace(process.identity, std::move(entry));
        }
    }
    return tracked;
}

KillEvidence KillWatch::evidence(uint64_t kernelRise) {
    KillEvidence evidence;
    evidence.kernelKills = kernelRise;
    for (auto& [cgroup, before] : unitKills_) {
        const std::optional<uint64_t> now = source_->unitKills(cgroup);
        if (!now) continue;
        evidence.unitsRead.insert(cgroup);
        if (before && *now > *before) evidence.unitKills.emplace(cgroup, *now - *before);
        before = now;
    }
    return evidence;
}

std::vector<TrackedProcess> KillWatch::vanishedSince(const Tracked& current) const {
    std::vector<TrackedProcess> vanished;
    for (const auto& [identity, process] : *previous_) {
        if (!current.contains(identity)) vanished.push_back(process);
    }
    // A steady order, so that equal candidates always resolve the same way.
    std::sort(vanished.begin(), vanished.end(), byPid);
    return vanished;
}

std::vector<TrackedProcess> KillWatch::candidates(const std::vector<TrackedProcess>& vanished,
                                                  const Tracked& current,
                                                  const Identities& dying) const {
    std::vector<TrackedProcess> pool = lingering_;
    for (const TrackedProcess& process : vanished) {
        if (!named_.contains(process.identity)) pool.push_back(process);
    }
    for (const ProcessIdentity& identity : dying) {
        if (!named_.contains(identity)) pool.push_back(current.at(identity));
    }
    std::sort(pool.begin(), pool.end(), byPid);
    return pool;
}

std::vector<TrackedProcess> KillWatch::living(const Tracked& current, const Identities& dying) {
    std::vector<TrackedProcess> alive;
    for (const auto& [identity, process] : current) {
        if (!dying.contains(identity)) alive.push_back(process);
    }
    return alive;
}

void KillWatch::rebaseUnits(const Tracked& current) {
    std::unordered_map<std::string, std::optional<uint64_t>> next;
    for (const auto& [identity, process] : current) {
        if (!process.cgroup || next.contains(*process.cgroup)) continue;
        const std::string& cgroup = *process.cgroup;
        if (const auto known = unitKills_.find(cgroup); known != unitKills_.end()) {
            next.emplace(cgroup, known->second);
        } else {
            next.emplace(cgroup, source_->unitKills(cgroup));
        }
    }
    unitKills_ = std::move(next);
}

}  // namespace yipp
