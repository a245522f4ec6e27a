#include "core/sampling/process_disk_calculator.hpp"

namespace yipp {

void ProcessDiskCalculator::credit(std::vector<Entity>& entities,
                                   const std::unordered_set<std::string>& countedUnits,
                                   double now) {
    const double elapsed = lastTime_ ? now - *lastTime_ : 0;
    lastTime_ = now;
    std::unordered_map<ProcessIdentity, uint64_t> readings;
    for (Entity& entity : entities) {
        for (const ProcessSample& member : entity.members) {
            const RawProcess& process = member.process;
            if (!process.diskBytes) continue;
            if (process.cpuUnit && countedUnits.contains(*process.cpuUnit)) continue;
            readings.emplace(process.identity, *process.diskBytes);
            const auto last = lastBytes_.find(process.identity);
            if (!(elapsed > 0) || last == lastBytes_.end() || *process.diskBytes < last->second)
                continue;
            entity.diskBytesPerSecond +=
                static_cast<double>(*process.diskBytes - last->second) / elapsed;
        }
    }
    lastBytes_ = std::move(readings);
}

void ProcessDiskCalculator::reset() {
    lastBytes_.clear();
    lastTime_.reset();
}

}  // namespace yipp
