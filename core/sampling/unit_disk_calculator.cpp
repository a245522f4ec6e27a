#include "core/sampling/unit_disk_calculator.hpp"

namespace yipp {

namespace {

// The entity each unit's processes make, the first app among them.
std::unordered_map<std::string, std::size_t> appOfEachUnit(const std::vector<Entity>& entities) {
    std::unordered_map<std::string, std::size_t> owners;
    for (std::size_t at = 0; at < entities.size(); ++at) {
        if (!entities[at].isApp()) continue;
        for (const ProcessSample& member : entities[at].members) {
            if (member.process.cpuUnit) owners.try_emplace(*member.process.cpuUnit, at);
        }
    }
    return owners;
}

}  // namespace

UnitDiskCalculator::UnitDiskCalculator(std::shared_ptr<UnitDiskSource> units)
    : units_(std::move(units)) {}

std::unordered_set<std::string> UnitDiskCalculator::credit(std::vector<Entity>& entities,
                                                           double now) {
    const double elapsed = lastTime_ ? now - *lastTime_ : 0;
    lastTime_ = now;
    std::unordered_set<std::string> counted;
    std::unordered_map<std::string, uint64_t> readings;
    if (!units_) return counted;
    for (const auto& [unit, owner] : appOfEachUnit(entities)) {
        const auto reading = units_->diskBytes(unit);
        if (!reading) continue;
        counted.insert(unit);
        readings.emplace(unit, *reading);
        const auto last = lastUnits_.find(unit);
        if (!(elapsed > 0) || last == lastUnits_.end() || *reading < last->second) continue;
        entities[owner].diskBytesPerSecond +=
            static_cast<double>(*reading - last->second) / elapsed;
    }
    lastUnits_ = std::move(readings);
    return counted;
}

void UnitDiskCalculator::reset() {
    lastUnits_.clear();
    lastTime_.reset();
}

}  // namespace yipp
