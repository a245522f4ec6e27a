#pragma once

#include <memory>
#include <optional>

#include "app/coordination/app_coordinator.hpp"
#include "app/coordination/app_pauses.hpp"
#include "app/coordination/entity_commands.hpp"
#include "app/coordination/history_events.hpp"
#include "app/coordination/system_kills.hpp"

namespace yipp {

class EarlyoomWatcher;
class UnitOomWatcher;

// What the coordination room needs from the rest of the program.
struct CoordinationServices {
    Clock& clock;
    Timers& timers;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AsyncSampler> sampler;
    std::shared_ptr<ProcessActions> actions;
    std::optional<UsualUsageStore> usualStore;  // none when there is no data folder
    std::shared_ptr<LogSink> log;
    std::shared_ptr<Calendar> calendar;          // none: the local calendar
    uint64_t physicalMemory = 0;                 // bytes
    std::shared_ptr<AsyncPauser> pauser;         // none: apps cannot be paused here
    std::shared_ptr<PausedApps> pausedApps;      // what the pauser's keeper reports
    std::shared_ptr<IoDelegation> ioDelegation;  // none: disk time is never shared
    std::shared_ptr<HistoryRecorder> history;    // none: no history is kept
    // The system's killers besides the sampler's counters; none: not heard here.
    UnitOomWatcher* unitKills = nullptr;
    EarlyoomWatcher* earlyoomKills = nullptr;
};

// The coordination room's parts, made and wired to one another: the watch loop, the commands
// on entities, app pauses, the system's kills from every source, and the history's events.
// The shell owns one and wires it to the dog, the panel and the notices.
class Coordination {
public:
    explicit Coordination(CoordinationServices services);
    Coordination(const Coordination&) = delete;
    Coordination& operator=(const Coordination&) = delete;

    // Thaws what an earlier run left paused, then starts the watch.
    void start();
    // As the program ends: nothing stays paused, and learned usage is saved.
    void finish();

    AppCoordinator& watch() const { return *watch_; }
    EntityCommands& commands() const { return *commands_; }
    AppPauses& pauses() const { return *pauses_; }
    SystemKills& kills() const { return *kills_; }
    HistoryEvents& history() const { return *history_; }

private:
    void wireKillSources(const CoordinationServices& services);

    std::shared_ptr<PausedApps> pausedApps_;
    std::unique_ptr<HistoryEvents> history_;
    std::unique_ptr<AppCoordinator> watch_;
    std::unique_ptr<AppPauses> pauses_;
    std::unique_ptr<EntityCommands> commands_;
    std::unique_ptr<SystemKills> kills_;
};

}  // namespace yipp
