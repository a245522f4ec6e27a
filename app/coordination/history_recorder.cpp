/*
 * Holds events back until a minute closes and passes both to the callback together: `record` and
 * `setMinute` do so when the aggregator returns a finished minute, `flush` with whatever is left.
 */
#include "app/coordination/history_recorder.hpp"

namespace yipp {

HistoryRecorder::HistoryRecorder(Write write, double minute)
    : write_(std::move(write)), aggregator_(minute) {}

void HistoryRecorder::record(const std::vector<Entity>& entities, const MachineState& machine,
                             const Strain& strain, Date date) {
    if (auto finished = aggregator_.add(entities, machine, strain, date)) hand(std::move(finished));
}

void HistoryRecorder::note(HistoryEvent event) {
    events_.push_back(std::move(event));
}

void HistoryRecorder::flush() {
    hand(aggregator_.finish());
}

void HistoryRecorder::setMinute(double seconds) {
    if (auto finished = aggregator_.setPeriod(seconds)) hand(std::move(finished));
}

void HistoryRecorder::hand(std::optional<HistoryMinute> minute) {
    if (!minute && events_.empty()) return;
    std::vector<HistoryEvent> events;
    // Empties `events_` before the callback runs, so an event noted from inside it goes into the
    // next batch.
    events.swap(events_);
    if (write_) write_(std::move(minute), std::move(events));
}

}  // namespace yipp
