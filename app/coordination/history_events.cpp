/*
 * Passes ticks and events to the recorder, stamping each noted event with the time and a display
 * name. The names come from a borrowed entity list that is searched on every lookup, so they
 * follow whatever it holds at that moment.
 */
#include "app/coordination/history_events.hpp"

#include <algorithm>

namespace yipp {

HistoryEvents::HistoryEvents(std::shared_ptr<HistoryRecorder> recorder, Clock& clock)
    : recorder_(std::move(recorder)), clock_(clock) {}

void HistoryEvents::record(const std::vector<Entity>& entities, const MachineState& machine,
                           const Strain& strain, Date date) {
    if (recorder_) recorder_->record(entities, machine, strain, date);
}

void HistoryEvents::note(HistoryEventKind kind, std::optional<EntityKey> key, std::string detail,
                         std::optional<Resource> resource) {
    if (!recorder_) return;
    // The name is looked up before `key` is moved into the event below, since a lookup after the
    // move would read an emptied key.
    std::string name = key ? nameOf(*key) : std::string();
    recorder_->note(HistoryEvent{clock_.now(), kind, std::move(key), std::move(name), resource,
                                 std::move(detail)});
}

void HistoryEvents::add(HistoryEvent event) {
    if (recorder_) recorder_->note(std::move(event));
}

std::string HistoryEvents::nameOf(const EntityKey& key) const {
    if (!lastSeen_) return key.payload();
    const auto seen = std::find_if(lastSeen_->begin(), lastSeen_->end(),
                                   [&](const Entity& entity) { return entity.key == key; });
    return seen != lastSeen_->end() ? seen->displayName : key.payload();
}

}  // namespace yipp
