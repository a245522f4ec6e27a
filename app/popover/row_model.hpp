#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/listing/row_status.hpp"
#include "core/judgement/bowl.hpp"
#include "core/judgement/breach_tracker.hpp"
#include "core/judgement/limits.hpp"
#include "core/pausing/pause_keeper.hpp"
#include "core/settings/snooze_duration.hpp"

namespace yipp {

// How an app's row tells of pausing it.
struct RowPause {
    bool canPause = false;  // the pauser is there
    bool paused = false;
    std::optional<Date> until;  // none while paused: until the user resumes it
    YieldState yield = YieldState::none;
    std::optional<std::string> note;  // what a pause that did not go through said
    bool sharesDiskTime = false;      // letting others go first lowers its I/O weight too

    bool showsAnything() const { return paused || yield != YieldState::none || note; }
};

// What one entity row shows, made from the published state once per redraw of the list.
struct RowModel {
    Entity entity;
    std::optional<Breach> breach;  // its strongest active breach
    bool alerting = false;
    Resource resource = Resource::cpu;                     // see shownResource
    std::optional<RowStatus> status;                       // the last action on the row itself
    std::unordered_map<int32_t, RowStatus> processStatus;  // by member pid
    Bowl bowl = Bowl::regular;
    Limits limits;                // for this entity (its bowl counted)
    Limits sharedLimits;          // for everything, as the bowl menu's titles measure
    bool strained = false;        // the machine is short of what `resource` measures
    bool memoryStrained = false;  // the machine is short of memory
    std::vector<double> series;   // the sparkline, over the limit's window
    RowPause pause;
};

// The Memory and Disk tabs show their own figure whatever a row's breach, so the figures
// compare; the CPU tab shows the breach's resource, or CPU without one.
inline Resource shownResource(SortResource sort, const std::optional<Breach>& breach) {
    if (sort != SortResource::cpu) return sortedBy(sort);
    return breach ? breach->key.resource : Resource::cpu;
}

// What a row may ask for; each runs on the main thread.
struct RowCommands {
    std::function<void(const Entity&, bool force)> quit;
    std::function<void(const ProcessSample&, const EntityKey&, bool force)> quitProcess;
    std::function<void(const EntityKey&, SnoozeDuration)> snooze;
    std::function<void(const Entity&)> ignore;
    std::function<void(const EntityKey&)> alwaysIgnore;
    std::function<void(Bowl, const EntityKey&)> setBowl;
    std::function<void(const Entity&, std::optional<double> seconds)> pauseApp;
    std::function<void(const EntityKey&)> resumeApp;
    std::function<void(const Entity&)> letOthersGoFirst;
    std::function<void(const EntityKey&)> stopLettingOthersGoFirst;
};

}  // namespace yipp
