#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/coordination/history_recorder.hpp"
#include "app/desktop/time/clock.hpp"

namespace yipp {

// Puts the watch's ticks and the user's and the system's events on the history of days, each
// event named as its entity was last seen. Main thread only; without a recorder it keeps nothing.
class HistoryEvents {
public:
    HistoryEvents(std::shared_ptr<HistoryRecorder> recorder, Clock& clock);

    // Where the names come from: the entities of the last tick.
    void nameAsSeenIn(const std::vector<Entity>& entities) { lastSeen_ = &entities; }

    void record(const std::vector<Entity>& entities, const MachineState& machine,
                const Strain& strain, Date date);
    void note(HistoryEventKind kind, std::optional<EntityKey> key, std::string detail = {},
              std::optional<Resource> resource = std::nullopt);
    // An event already named (the system's kills name their own victims).
    void add(HistoryEvent event);

    // The entity's name as last seen; its bundle identifier or path before that.
    std::string nameOf(const EntityKey& key) const;

private:
    std::shared_ptr<HistoryRecorder> recorder_;
    Clock& clock_;
    const std::vector<Entity>* lastSeen_ = nullptr;
};

}  // namespace yipp
