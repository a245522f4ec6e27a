/*
 * Each credit advances the tick, stamps the units that app members run in, drops the unstamped
 * ones, then adds each remaining unit's rate to its owning entity. The stamp ties these steps
 * together: it marks a unit's first sighting in a pass and decides what is erased. Because
 * `counted` checks it too, its answer belongs to the latest credit, which has to run before the
 * question is asked.
 */
#include "core/sampling/unit_disk_calculator.hpp"

#include <tuple>

namespace yipp {

namespace {

// The pid breaks ties between processes started in the same clock tick, so the oldest one does not
// depend on listing order.
bool startedBefore(const ProcessIdentity& a, const ProcessIdentity& b) {
    return std::tie(a.startTicks, a.pid) < std::tie(b.startTicks, b.pid);
}

}  // namespace

UnitDiskCalculator::UnitDiskCalculator(std::shared_ptr<UnitDiskSource> units)
    : source_(std::move(units)) {}

void UnitDiskCalculator::credit(std::vector<Entity>& entities, double now) {
    const double elapsed = lastTime_ ? now - *lastTime_ : 0;
    lastTime_ = now;
    ++tick_;
    if (!source_) return;
    noteMembers(entities);
    // A unit no app's process is in any more is forgotten; one coming back is read afresh.
    std::erase_if(units_, [&](const auto& entry) { return entry.second.tick != tick_; });
    for (auto& [name, unit] : units_) read(name, unit, entities, now, elapsed);
}

// Gives each unit an app's process is in its owner, the first such app, and its oldest process.
void UnitDiskCalculator::noteMembers(const std::vector<Entity>& entities) {
    for (std::size_t at = 0; at < entities.size(); ++at) {
        if (!entities[at].isApp()) continue;
        for (const ProcessSample& member : entities[at].members) {
            if (!member.process.cpuUnit) continue;
            const std::string& name = *member.process.cpuUnit;
            auto found = units_.find(name);
            if (found == units_.end()) found = units_.try_emplace(name).first;
            Unit& unit = found->second;
            const ProcessIdentity& identity = member.process.identity;
            // The first sighting in a tick must replace the owner, since it is an index into this
            // call's entities and means nothing in a later vector.
            if (unit.tick != tick_) {
                unit.tick = tick_;
                unit.owner = at;
                unit.oldest = identity;
            } else if (startedBefore(identity, unit.oldest)) {
                unit.oldest = identity;
            }
        }
    }
}

void UnitDiskCalculator::read(const std::string& name, Unit& unit, std::vector<Entity>& entities,
                              double now, double elapsed) {
    unit.counted = false;
    // After a failure at 100 s the unit is left alone until 160 s, unless its oldest process
    // changes or the clock reads earlier than the failure.
    if (unit.failedAt && unit.oldest == unit.oldestAtFailure && now >= *unit.failedAt &&
        now - *unit.failedAt < retrySeconds) {
        return;
    }
    const auto reading = source_->diskBytes(name);
    if (!reading) {
        unit.failedAt = now;
        unit.oldestAtFailure = unit.oldest;
        // Without a base, the first good read after a failure counts 0 instead of charging several
        // ticks' growth to one.
        unit.bytes.reset();
        return;
    }
    unit.failedAt.reset();
    unit.counted = true;
    if (unit.bytes && elapsed > 0 && *reading >= *unit.bytes) {
        entities[unit.owner].diskBytesPerSecond +=
            static_cast<double>(*reading - *unit.bytes) / elapsed;
    }
    unit.bytes = *reading;
}

bool UnitDiskCalculator::counted(const std::string& unit) const {
    const auto found = units_.find(unit);
    return found != units_.end() && found->second.tick == tick_ && found->second.counted;
}

void UnitDiskCalculator::reset() {
    units_.clear();
    lastTime_.reset();
}

}  // namespace yipp
