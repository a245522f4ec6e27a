/*
 * Gathers samples into history minutes. add files each tick under the period its date falls in,
 * and the first tick of a different period closes the running one and returns it. Sums, peaks and
 * flags build up in the members until finish turns them into a record and clears them for the
 * next. heaviest limits which entities go into that record, so its size stays bounded however many
 * were seen.
 */
#include "core/history/minute_aggregator.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace yipp {

// Zero, negative and NaN periods all fail the comparison and give the default, so minuteStart has
// a positive divisor.
MinuteAggregator::MinuteAggregator(double period) : period_(period > 0 ? period : defaultPeriod) {}

std::optional<HistoryMinute> MinuteAggregator::setPeriod(double seconds) {
    // Written as a negation so that NaN is refused too. An unchanged period leaves the running
    // minute alone.
    if (!(seconds > 0) || seconds == period_) return std::nullopt;
    auto finished = finish();
    period_ = seconds;
    return finished;
}

// Rounds down to a multiple of the period: 125 seconds with a period of 60 gives 120. Unlike
// truncation, floor also goes down before the reference date, so -10 gives -60 and not 0.
Date MinuteAggregator::minuteStart(Date date) const {
    return Date{std::floor(date.secondsSinceReference / period_) * period_};
}

std::optional<HistoryMinute> MinuteAggregator::add(const std::vector<Entity>& entities,
                                                   const MachineState& machine,
                                                   const Strain& strain, Date date) {
    const Date start = minuteStart(date);
    std::optional<HistoryMinute> finished;
    // Must come before this tick is counted, or the tick would land in the minute just ended. A
    // clock set back to an earlier period closes the minute too, and a gap in time yields no empty
    // minutes.
    if (start_ && *start_ != start) finished = finish();
    start_ = start;
    ++ticks_;
    addMachine(machine, strain);
    addEntities(entities);
    return finished;
}

void MinuteAggregator::addMachine(const MachineState& machine, const Strain& strain) {
    // Only the busy share is averaged. Pressure keeps its highest value, and a flag seen in one
    // tick stays set for the whole minute.
    busySum_ += machine.cpuBusy;
    machine_.memoryPressure = std::max(machine_.memoryPressure, machine.memoryPressure);
    machine_.strain.memory = machine_.strain.memory || strain.memory;
    machine_.strain.cpu = machine_.strain.cpu || strain.cpu;
    machine_.onBattery = machine_.onBattery || machine.onBattery;
}

void MinuteAggregator::addEntities(const std::vector<Entity>& entities) {
    for (const Entity& entity : entities) {
        Accumulator& sum = entities_[entity.key];
        sum.displayName = entity.displayName;
        sum.cpuSum += entity.cpuPercent;
        sum.cpuPeak = std::max(sum.cpuPeak, entity.cpuPercent);
        sum.memorySum += static_cast<double>(entity.memoryBytes);
        sum.memoryPeak = std::max(sum.memoryPeak, entity.memoryBytes);
    }
}

std::optional<HistoryMinute> MinuteAggregator::finish() {
    if (!start_ || ticks_ == 0) return std::nullopt;
    HistoryMinute minute = machine_;
    minute.start = *start_;
    minute.cpuBusy = busySum_ / ticks_;
    // heaviest reads ticks_ and entities_, so it has to run before they are cleared below.
    minute.usage = heaviest();
    start_.reset();
    ticks_ = 0;
    busySum_ = 0;
    machine_ = HistoryMinute{};
    entities_.clear();
    return minute;
}

std::vector<HistoryUsage> MinuteAggregator::heaviest() const {
    std::vector<HistoryUsage> all;
    all.reserve(entities_.size());
    // Means divide by the minute's ticks, not by those an entity was present in: 50 percent in 6
    // of 60 ticks gives a mean of 5 and a peak of 50.
    const double ticks = ticks_;
    for (const auto& [key, sum] : entities_) {
        all.push_back(HistoryUsage{key, sum.displayName, sum.cpuSum / ticks, sum.cpuPeak,
                                   static_cast<uint64_t>(std::llround(sum.memorySum / ticks)),
                                   sum.memoryPeak});
    }
    // Breaks ties by name and then payload, so who makes the cutoff does not depend on the hash
    // map's order.
    const auto byName = [](const HistoryUsage& a, const HistoryUsage& b) {
        if (a.displayName != b.displayName) return a.displayName < b.displayName;
        return a.key.payload() < b.key.payload();
    };
    const std::size_t count = std::min(topCount, all.size());
    std::unordered_set<EntityKey> kept;
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count), all.end(),
                      [&](const HistoryUsage& a, const HistoryUsage& b) {
                          if (a.meanMemoryBytes != b.meanMemoryBytes) {
                              return a.meanMemoryBytes > b.meanMemoryBytes;
                          }
                          return byName(a, b);
                      });
    // The keys are noted now because the next sort reorders the list.
    for (std::size_t i = 0; i < count; ++i) kept.insert(all[i].key);
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count), all.end(),
                      [&](const HistoryUsage& a, const HistoryUsage& b) {
                          if (a.meanCpuPercent != b.meanCpuPercent) {
                              return a.meanCpuPercent > b.meanCpuPercent;
                          }
                          return byName(a, b);
                      });
    for (std::size_t i = 0; i < count; ++i) kept.insert(all[i].key);
    // What stays is the union of both rankings: out of 50 entities, between 20 and 40, depending
    // on how far the two overlap.
    std::erase_if(all, [&](const HistoryUsage& usage) { return !kept.contains(usage.key); });
    // Heaviest by CPU first: the order the window lists them in.
    std::sort(all.begin(), all.end(), [&](const HistoryUsage& a, const HistoryUsage& b) {
        if (a.meanCpuPercent != b.meanCpuPercent) return a.meanCpuPercent > b.meanCpuPercent;
        return byName(a, b);
    });
    return all;
}

}  // namespace yipp
