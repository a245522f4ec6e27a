/*
 * Turns the growth of cumulative byte counters into a rate, added to whatever the entity's disk
 * figure already holds.
 */
#include "core/sampling/process_disk_calculator.hpp"

namespace yipp {

void ProcessDiskCalculator::credit(std::vector<Entity>& entities, const CountedUnit& counted,
                                   double now) {
    const double elapsed = lastTime_ ? now - *lastTime_ : 0;
    lastTime_ = now;
    ++tick_;
    for (Entity& entity : entities) {
        for (const ProcessSample& member : entity.members) {
            const RawProcess& process = member.process;
            if (!process.diskBytes) continue;
            // A skipped process is not stamped with this tick, so the erase below drops its
            // reading; once its unit stops being counted, it starts again with a tick of 0.
            if (process.cpuUnit && counted(*process.cpuUnit)) continue;
            // Updated in place, so a steady process costs no allocation per tick.
            const auto [slot, isNew] = lastBytes_.try_emplace(process.identity);
            Reading& last = slot->second;
            // Growth from 4000 to 10000 bytes over 2 s adds 3000; a counter that went back would
            // wrap in the unsigned subtraction.
            const bool counts = !isNew && elapsed > 0 && *process.diskBytes >= last.bytes;
            if (counts) {
                entity.diskBytesPerSecond +=
                    static_cast<double>(*process.diskBytes - last.bytes) / elapsed;
            }
            last = {*process.diskBytes, tick_};
        }
    }
    std::erase_if(lastBytes_, [&](const auto& entry) { return entry.second.tick != tick_; });
}

void ProcessDiskCalculator::reset() {
    lastBytes_.clear();
    lastTime_.reset();
}

}  // namespace yipp
