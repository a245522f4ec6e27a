#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/history/minute_aggregator.hpp"

namespace yipp {

// Gathers the watch loop's ticks into history minutes and the events between them, and hands
// each finished minute with its events to `write` (which takes them off the GUI thread).
// Main thread only.
class HistoryRecorder {
public:
    using Write = std::function<void(std::optional<HistoryMinute>, std::vector<HistoryEvent>)>;

    explicit HistoryRecorder(Write write, double minute = MinuteAggregator::defaultPeriod);

    void record(const std::vector<Entity>& entities, const MachineState& machine,
                const Strain& strain, Date date);
    void note(HistoryEvent event);
    // Hands over the minute under way and the events not yet written (at quit).
    void flush();
    void setMinute(double seconds);

private:
    void hand(std::optional<HistoryMinute> minute);

    Write write_;
    MinuteAggregator aggregator_;
    std::vector<HistoryEvent> events_;
};

}  // namespace yipp
