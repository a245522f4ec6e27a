#include "core/sampling/finished_cpu_calculator.hpp"

#include <algorithm>

namespace yipp {

namespace {

constexpr double nanosPerSecond = 1'000'000'000.0;
// Parents are followed through at most this many generations that ended together.
constexpr int deepestVanishedLine = 64;

// Callers make sure elapsed is above zero, since it divides. 500,000,000 ns over 2 s gives 25, and
// work spread over several cores can pass 100.
double percentOf(uint64_t nanos, double elapsed) {
    return static_cast<double>(nanos) / (elapsed * nanosPerSecond) * 100.0;
}

}  // namespace

void FinishedCpuCalculator::Index::sort() {
    std::stable_sort(byPid_.begin(), byPid_.end(),
                     [](const Located& a, const Located& b) { return a.pid < b.pid; });
    const auto samePid = [](const Located& a, const Located& b) { return a.pid == b.pid; };
    byPid_.erase(std::unique(byPid_.begin(), byPid_.end(), samePid), byPid_.end());
}

const FinishedCpuCalculator::Located* FinishedCpuCalculator::Index::find(int32_t pid) const {
    const auto found = std::lower_bound(
        byPid_.begin(), byPid_.end(), pid,
        [](const Located& located, int32_t wanted) { return located.pid < wanted; });
    return found != byPid_.end() && found->pid == pid ? &*found : nullptr;
}

// At least one core, or the cap in creditParents would be zero and swallow every parent's credit.
FinishedCpuCalculator::FinishedCpuCalculator(std::shared_ptr<UnitCpuSource> units, int logicalCores)
    : units_(std::move(units)), logicalCores_(std::max(1, logicalCores)) {}

void FinishedCpuCalculator::credit(std::vector<Entity>& entities, double now) {
    const double elapsed = lastTime_ ? now - *lastTime_ : 0.0;
    const std::unordered_set<std::string> counted = creditUnits(entities, elapsed);

    Index& index = index_;
    index.clear();
    for (std::size_t at = 0; at < entities.size(); ++at) {
        for (const ProcessSample& member : entities[at].members) {
            const RawProcess& process = member.process;
            const bool inCountedUnit = process.cpuUnit && counted.contains(*process.cpuUnit);
            index.add(Located{process.pid(), at, &process, inCountedUnit});
        }
    }
    index.sort();
    if (elapsed > 0) creditParents(entities, index, elapsed);
    keepReadings(index);
    index.clear();  // it points into the entities
    lastTime_ = now;
}

// This tick's readings take the place of the last, in place; the vanished are dropped.
void FinishedCpuCalculator::keepReadings(const Index& index) {
    ++tick_;
    for (const Located& located : index.all()) {
        const RawProcess& process = *located.process;
        const auto [last, isNew] = lastProcesses_.try_emplace(process.identity);
        uint64_t unseenAtStart = last->second.unseenAtStart;
        if (isNew)
            unseenAtStart = lastTime_ ? process.cpuTimeNanos + process.reapedChildrenCpuNanos : 0;
        last->second = Reading{process.ppid,  process.cpuTimeNanos,  process.reapedChildrenCpuNanos,
                               unseenAtStart, located.inCountedUnit, tick_};
    }
    std::erase_if(lastProcesses_, [&](const auto& entry) { return entry.second.tick != tick_; });
}

// Makes the next credit call a first one, so no growth is measured across the gap.
void FinishedCpuCalculator::reset() {
    lastProcesses_.clear();
    lastUnits_.clear();
    lastTime_.reset();
}

std::unordered_set<std::string> FinishedCpuCalculator::creditUnits(std::vector<Entity>& entities,
                                                                   double elapsed) {
    struct Tally {
        std::optional<std::size_t> owner;  // the app entity its processes make
        double membersPercent = 0;         // what its live processes showed, wherever they went
    };
    std::unordered_map<std::string, Tally> tallies;
    for (std::size_t at = 0; at < entities.size(); ++at) {
        for (const ProcessSample& member : entities[at].members) {
            if (!member.process.cpuUnit) continue;
            Tally& tally = tallies[*member.process.cpuUnit];
            tally.membersPercent += member.cpuPercent;
            // The first app in list order owns a unit that several entities share, so the surplus
            // is credited once.
            if (!tally.owner && entities[at].isApp()) tally.owner = at;
        }
    }

    std::unordered_set<std::string> counted;
    std::unordered_map<std::string, uint64_t> readings;
    for (const auto& [unit, tally] : tallies) {
        // A unit none of whose processes make an app is left to the parents' accounting.
        if (!tally.owner || !units_) continue;
        const auto reading = units_->cpuNanos(unit);
        if (!reading) continue;
        counted.insert(unit);
        readings.emplace(unit, *reading);
        const auto last = lastUnits_.find(unit);
        // The reading is already stored, so a unit without a baseline, or one whose counter went
        // back, gets nothing now but can be compared on the next tick.
        if (elapsed <= 0 || last == lastUnits_.end() || *reading < last->second) continue;
        // A unit that grew by 3 s over 2 s used 150 percent; if its live processes showed 120, the
        // owner gets the other 30.
        const double unseen = percentOf(*reading - last->second, elapsed) - tally.membersPercent;
        if (unseen > 0) entities[*tally.owner].addFinishedCpu(unseen);
    }
    lastUnits_ = std::move(readings);
    return counted;
}

std::unordered_map<int32_t, uint64_t> FinishedCpuCalculator::seenTimeOfVanished(
    const Index& index, std::unordered_set<int32_t>& blocked) const {
    std::unordered_map<int32_t, const Reading*> vanished;
    for (const auto& [identity, reading] : lastProcesses_) {
        const Located* now = index.find(identity.pid);
        if (!now || now->process->identity != identity) vanished.emplace(identity.pid, &reading);
    }
    // Each vanished process's time at its last reading went, with it, to the nearest ancestor
    // that lives on (its parents that ended too passed it up when they were reaped); of that,
    // what it used before it was first seen was never shown.
    std::unordered_map<int32_t, uint64_t> seen;
    for (const auto& [pid, reading] : vanished) {
        int32_t parent = reading->ppid;
        for (int generation = 0; generation < deepestVanishedLine; ++generation) {
            if (const Located* alive = index.find(parent)) {
                if (!lastProcesses_.contains(alive->process->identity)) break;
                const uint64_t total = reading->cpuNanos + reading->childrenNanos;
                seen[parent] += total - std::min(total, reading->unseenAtStart);
                // Its last moments are in its unit's counter, and cannot be told apart here.
                if (reading->inCountedUnit) blocked.insert(parent);
                break;
            }
            const auto up = vanished.find(parent);
            if (up == vanished.end()) break;
            parent = up->second->ppid;
        }
    }
    return seen;
}

void FinishedCpuCalculator::creditParents(std::vector<Entity>& entities, const Index& index,
                                          double elapsed) const {
    std::unordered_set<int32_t> blocked;
    const auto seen = seenTimeOfVanished(index, blocked);
    const double most = elapsed * logicalCores_ * nanosPerSecond;
    for (const Located& located : index.all()) {
        const RawProcess& process = *located.process;
        const int32_t pid = located.pid;
        if (process.serviceManager || located.inCountedUnit || blocked.contains(pid)) continue;
        const auto last = lastProcesses_.find(process.identity);
        // A parent first seen has nothing to compare with; a counter that went back, no growth.
        if (last == lastProcesses_.end() ||
            process.reapedChildrenCpuNanos <= last->second.childrenNanos)
            continue;
        const uint64_t growth = process.reapedChildrenCpuNanos - last->second.childrenNanos;
        const auto seenHere = seen.find(pid);
        const uint64_t alreadySeen = seenHere == seen.end() ? 0 : seenHere->second;
        if (growth <= alreadySeen) continue;
        const double unseen = std::min(static_cast<double>(growth - alreadySeen), most);
        entities[located.entity].addFinishedCpu(unseen / (elapsed * nanosPerSecond) * 100.0);
    }
}

}  // namespace yipp
