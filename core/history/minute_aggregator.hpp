#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/history/history_records.hpp"
#include "core/sampling/entity.hpp"

namespace yipp {

// Folds ticks into history minutes: per entity its mean and peak use, and the machine's.
class MinuteAggregator {
public:
    // Entities among the heaviest this many by CPU, by memory or by disk are kept for a minute
    // (by disk only those that read or wrote).
    static constexpr std::size_t topCount = 20;
    static constexpr double defaultPeriod = 60;  // seconds

    explicit MinuteAggregator(double period = defaultPeriod);

    double period() const { return period_; }
    // A new period takes effect with the next minute; the one under way is finished first.
    std::optional<HistoryMinute> setPeriod(double seconds);

    // Adds one tick at the wall-clock `date`; returns the minute it finished, if it began a new
    // one.
    std::optional<HistoryMinute> add(const std::vector<Entity>& entities,
                                     const MachineState& machine, const Strain& strain, Date date);
    // The minute under way, as far as it went; nothing when no tick came since the last.
    std::optional<HistoryMinute> finish();

private:
    struct Accumulator {
        std::string displayName;
        double cpuSum = 0;     // percent of one core, over ticks
        double cpuPeak = 0;    // percent of one core
        double memorySum = 0;  // bytes, over ticks
        uint64_t memoryPeak = 0;
        double diskSum = 0;   // bytes per second, over ticks
        double diskPeak = 0;  // bytes per second
    };

    Date minuteStart(Date date) const;
    void addMachine(const MachineState& machine, const Strain& strain);
    void addEntities(const std::vector<Entity>& entities);
    std::vector<HistoryUsage> heaviest() const;

    double period_ = defaultPeriod;
    std::optional<Date> start_;
    int ticks_ = 0;
    double busySum_ = 0;  // fraction, over ticks
    double diskSum_ = 0;  // bytes per second, over ticks
    HistoryMinute machine_;
    std::unordered_map<EntityKey, Accumulator> entities_;
};

}  // namespace yipp
