/*
 * Turns counter readings and process lists of successive ticks into kill reports. `countKills`
 * compares the kernel's counter with its last reading and, on a rise, stores the evidence in
 * `pending_`. `observe` then stamps the listed processes with the new tick number, takes out those
 * left with an old stamp, and hands the vanished and the dying to `attributeKills`. Vanished
 * processes, named processes and cgroup baselines are kept for the next tick. The first tick, and
 * the first after `reset`, only sets the baselines.
 */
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
        // An unnamed report has no entity and so matches no process. A logged kill marks its
        // entity's other candidates too, not only the one with the pid, when the cgroup fits.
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
    // Evidence needs an earlier reading and an earlier process list to compare with. From 5 to 7
    // the rise is 2; an unreadable counter drops the old value, so the next good reading only sets
    // a new baseline.
    if (watching_ && kernel && kernelKills_ && *kernel > *kernelKills_) {
        pending_ = evidence(*kernel - *kernelKills_);
        pending_->logged = source_->loggedKills();
    }
    kernelKills_ = kernel;
}

std::vector<KillReport> KillWatch::observe(const std::vector<Entity>& entities) {
    ++tick_;
    Identities dying;
    track(entities, dying);
    std::vector<KillReport> reports;
    Identities named;
    // Must follow `track`, which stamps what is still listed; run before it, each tracked process
    // would look vanished.
    const std::vector<TrackedProcess> vanished = takeVanished();
    if (pending_) {
        const std::vector<TrackedProcess> pool = candidates(vanished, dying);
        reports = attributeKills(pool, *pending_, living(dying));
        named = namedBy(reports, pool);
        pending_.reset();
    }
    lingering_.clear();
    for (const TrackedProcess& process : vanished) {
        if (!named.contains(process.identity)) lingering_.push_back(process);
    }
    // A named process still on its way out stays named until it is gone.
    for (const ProcessIdentity& identity : named_) {
        if (tracked_.contains(identity)) named.insert(identity);
    }
    named_ = std::move(named);
    rebaseUnits();
    watching_ = true;
    return reports;
}

// `tick_` keeps counting, since stamps are only compared for equality and no stamped entry is
// left.
void KillWatch::reset() {
    tracked_.clear();
    watching_ = false;
    kernelKills_.reset();
    pending_.reset();
    lingering_.clear();
    named_.clear();
    unitKills_.clear();
}

void KillWatch::track(const std::vector<Entity>& entities, Identities& dying) {
    for (const Entity& entity : entities) {
        for (const ProcessSample& member : entity.members) {
            const RawProcess& process = member.process;
            const auto [slot, isNew] = tracked_.try_emplace(process.identity);
            TrackedProcess& entry = slot->second.process;
            // A new process gets 0 here, so its first reading can make it neither growing nor
            // dying.
            const uint64_t before = isNew ? 0 : entry.memoryBytes;
            const bool grewBefore = entry.grew;
            entry.identity = process.identity;
            entry.entity = entity.key;
            entry.displayName = entity.displayName;
            entry.memoryBytes = process.memoryBytes;
            entry.cgroup = process.memoryCgroup;
            entry.grew = !isNew && entry.memoryBytes > before;
            slot->second.tick = tick_;
            // A process on its way out reads as empty; its last real size is what it freed.
            if (entry.memoryBytes == 0 && before > 0) {
                // Putting the old size back also keeps the process in `dying` on later ticks:
                // readings of 500, 0 and 0 leave 500 stored, and both zero readings count as
                // dying.
                entry.memoryBytes = before;
                entry.grew = grewBefore;
                dying.insert(process.identity);
            }
        }
    }
}

KillEvidence KillWatch::evidence(uint64_t kernelRise) {
    KillEvidence evidence;
    evidence.kernelKills = kernelRise;
    for (auto& [cgroup, count] : unitKills_) {
        std::optional<uint64_t>& before = count.kills;
        const std::optional<uint64_t> now = source_->unitKills(cgroup);
        // An unreadable counter keeps its old baseline, so the next good reading shows the whole
        // rise since then. Meanwhile the cgroup stays out of `unitsRead`, and its processes are
        // not cleared of a kernel kill.
        if (!now) continue;
        evidence.unitsRead.insert(cgroup);
        if (before && *now > *before) evidence.unitKills.emplace(cgroup, *now - *before);
        before = now;
    }
    return evidence;
}

// The processes the last tick listed and this one does not, which are forgotten here.
std::vector<TrackedProcess> KillWatch::takeVanished() {
    std::vector<TrackedProcess> vanished;
    for (auto entry = tracked_.begin(); entry != tracked_.end();) {
        if (entry->second.tick == tick_) {
            ++entry;
            continue;
        }
        vanished.push_back(std::move(entry->second.process));
        entry = tracked_.erase(entry);
    }
    // A steady order, so that equal candidates always resolve the same way.
    std::sort(vanished.begin(), vanished.end(), byPid);
    return vanished;
}

std::vector<TrackedProcess> KillWatch::candidates(const std::vector<TrackedProcess>& vanished,
                                                  const Identities& dying) const {
    std::vector<TrackedProcess> pool = lingering_;
    for (const TrackedProcess& process : vanished) {
        if (!named_.contains(process.identity)) pool.push_back(process);
    }
    for (const ProcessIdentity& identity : dying) {
        // The lookup finds its entry because `track` stamped each dying process in this tick, so
        // `takeVanished` left it in `tracked_`.
        if (!named_.contains(identity)) pool.push_back(tracked_.at(identity).process);
    }
    std::sort(pool.begin(), pool.end(), byPid);
    return pool;
}

std::vector<TrackedProcess> KillWatch::living(const Identities& dying) const {
    std::vector<TrackedProcess> alive;
    for (const auto& [identity, entry] : tracked_) {
        if (!dying.contains(identity)) alive.push_back(entry.process);
    }
    return alive;
}

// A cgroup first listed is read now; one no longer listed is forgotten.
void KillWatch::rebaseUnits() {
    for (const auto& [identity, entry] : tracked_) {
        const std::optional<std::string>& cgroup = entry.process.cgroup;
        if (!cgroup) continue;
        const auto [slot, isNew] = unitKills_.try_emplace(*cgroup);
        if (isNew) slot->second.kills = source_->unitKills(*cgroup);
        slot->second.tick = tick_;
    }
    // The vanished processes have left `tracked_` by now, so a cgroup that lost its last one is
    // dropped here, after `countKills` had its chance to read the counter.
    std::erase_if(unitKills_, [&](const auto& unit) { return unit.second.tick != tick_; });
}

}  // namespace yipp
