/*
 * Folds a stream of ticks into one record per period. Each `add` floors the tick's date to its
 * period's start, closes the running record when that start has changed, and then adds the tick to
 * the running sums, peaks and flags. `finish` turns sums into means by the tick count, asks
 * `heaviest` which entities to keep, and clears everything for the next record. `setPeriod` also
 * goes through `finish`, so a caller must store what any of the three returns or that minute is
 * lost.
 */
#include "core/history/minute_aggregator.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace yipp {

// A zero, negative or NaN period falls back to the default, since `minuteStart` divides by it.
MinuteAggregator::MinuteAggregator(double period) : period_(period > 0 ? period : defaultPeriod) {}

std::optional<HistoryMinute> MinuteAggregator::setPeriod(double seconds) {
    // Negated so that NaN is refused as well; an unchanged period leaves the minute under way
    // running.
    if (!(seconds > 0) || seconds == period_) return std::nullopt;
    auto finished = finish();
    period_ = seconds;
    return finished;
}

Date MinuteAggregator::minuteStart(Date date) const {
    // With a period of 60, second 125 gives floor(2.08) * 60 = 120. Flooring also holds before the
    // reference date: -5 gives -60, where truncation would give 0.
    return Date{std::floor(date.secondsSinceReference / period_) * period_};
}

std::optional<HistoryMinute> MinuteAggregator::add(const std::vector<Entity>& entities,
                                                   const MachineState& machine,
                                                   const Strain& strain, Date date) {
    const Date start = minuteStart(date);
    std::optional<HistoryMinute> finished;
    // Must come before the sums, so that this tick counts toward the new minute. The test is for a
    // different start, not a later one, so a clock set back closes the minute too.
    if (start_ && *start_ != start) finished = finish();
    start_ = start;
    ++ticks_;
    addMachine(machine, strain);
    addEntities(entities);
    return finished;
}

void MinuteAggregator::addMachine(const MachineState& machine, const Strain& strain) {
    busySum_ += machine.cpuBusy;
    diskSum_ += machine.diskBytesPerSecond;
    // Pressure keeps its highest value and the flags stay set once raised: a single strained or
    // battery tick marks the whole minute.
    machine_.memoryPressure = std::max(machine_.memoryPressure, machine.memoryPressure);
    machine_.strain.memory = machine_.strain.memory || strain.memory;
    machine_.strain.cpu = machine_.strain.cpu || strain.cpu;
    machine_.strain.disk = machine_.strain.disk || strain.disk;
    machine_.onBattery = machine_.onBattery || machine.onBattery;
}

void MinuteAggregator::addEntities(const std::vector<Entity>& entities) {
    for (const Entity& entity : entities) {
        // The first sight of a key creates an accumulator of zeros; the name is overwritten on
        // each tick, so the latest one is kept.
        Accumulator& sum = entities_[entity.key];
        sum.displayName = entity.displayName;
        sum.cpuSum += entity.cpuPercent;
        sum.cpuPeak = std::max(sum.cpuPeak, entity.cpuPercent);
        sum.memorySum += static_cast<double>(entity.memoryBytes);
        sum.memoryPeak = std::max(sum.memoryPeak, entity.memoryBytes);
        sum.diskSum += entity.diskBytesPerSecond;
        sum.diskPeak = std::max(sum.diskPeak, entity.diskBytesPerSecond);
    }
}

std::optional<HistoryMinute> MinuteAggregator::finish() {
    if (!start_ || ticks_ == 0) return std::nullopt;
    // The pressure, strain and battery flag are already final in `machine_`; only the start, the
    // means and the entities remain to be filled in.
    HistoryMinute minute = machine_;
    minute.start = *start_;
    minute.cpuBusy = busySum_ / ticks_;
    minute.diskBytesPerSecond = diskSum_ / ticks_;
    // Has to run before the reset below, as it reads both `ticks_` and `entities_`.
    minute.usage = heaviest();
    start_.reset();
    ticks_ = 0;
    busySum_ = 0;
    diskSum_ = 0;
    machine_ = HistoryMinute{};
    entities_.clear();
    return minute;
}

namespace {

bool byName(const HistoryUsage& a, const HistoryUsage& b) {
    // Breaks ties by name and then by key, so that equal entities do not fall in the arbitrary
    // order of the hash map.
    if (a.displayName != b.displayName) return a.displayName < b.displayName;
    return a.key.payload() < b.key.payload();
}

template <typename Measure>
auto mostFirst(Measure measure) {
    return [measure](const HistoryUsage& a, const HistoryUsage& b) {
        if (measure(a) != measure(b)) return measure(a) > measure(b);
        return byName(a, b);
    };
}

// The keys of the first `count` of `all` by `measure`, leaving out those with none of it when
// `needsSome`.
template <typename Measure>
void keepLeaders(std::vector<HistoryUsage>& all, std::size_t count, Measure measure, bool needsSome,
                 std::unordered_set<EntityKey>& kept) {
    // Only this many places are sorted and the rest stay in no particular order; the clamp keeps
    // the middle iterator inside a list shorter than `count`.
    const std::size_t first = std::min(count, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first), all.end(),
                      mostFirst(measure));
    for (std::size_t i = 0; i < first; ++i) {
        if (!needsSome || measure(all[i]) > 0) kept.insert(all[i].key);
    }
}

double meanCpu(const HistoryUsage& usage) {
    return usage.meanCpuPercent;
}

}  // namespace

std::vector<HistoryUsage> MinuteAggregator::heaviest() const {
    std::vector<HistoryUsage> all;
    all.reserve(entities_.size());
    // Means are over all ticks of the minute, also those without the entity: 60 percent in one
    // tick of six gives a mean of 10 and a peak of 60.
    const double ticks = ticks_;
    for (const auto& [key, sum] : entities_) {
        all.push_back(HistoryUsage{key, sum.displayName, sum.cpuSum / ticks, sum.cpuPeak,
                                   static_cast<uint64_t>(std::llround(sum.memorySum / ticks)),
                                   sum.memoryPeak, sum.diskSum / ticks, sum.diskPeak});
    }
    std::unordered_set<EntityKey> kept;
    keepLeaders(
        all, topCount, [](const HistoryUsage& usage) { return usage.meanMemoryBytes; }, false,
        kept);
    keepLeaders(all, topCount, meanCpu, false, kept);
    // Most apps touch no disk in a minute; only those that did lead by it.
    keepLeaders(
        all, topCount, [](const HistoryUsage& usage) { return usage.meanDiskBytesPerSecond; }, true,
        kept);
    // The three leader lists may overlap or not, so between 20 and 60 entities remain when there
    // are at least 20.
    std::erase_if(all, [&](const HistoryUsage& usage) { return !kept.contains(usage.key); });
    // Heaviest by CPU first: the order the window lists them in.
    std::sort(all.begin(), all.end(), mostFirst(meanCpu));
    return all;
}

}  // namespace yipp
