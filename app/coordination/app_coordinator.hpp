#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/coordination/async_pauser.hpp"
#include "app/coordination/async_sampler.hpp"
#include "app/coordination/history_recorder.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"
#include "app/listing/popover_order.hpp"
#include "app/listing/row_status.hpp"
#include "core/actions/process_actions.hpp"
#include "core/judgement/usual_usage_store.hpp"
#include "core/judgement/watch_pipeline.hpp"
#include "core/kills/stopped_list.hpp"
#include "core/settings/calendar.hpp"
#include "core/settings/settings_store.hpp"
#include "core/settings/snooze_duration.hpp"

namespace yipp {

// What the coordinator needs from the rest of the program.
struct CoordinatorServices {
    Clock& clock;
    Timers& timers;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AsyncSampler> sampler;
    std::shared_ptr<ProcessActions> actions;
    std::optional<UsualUsageStore> usualStore;  // none when there is no data folder
    std::shared_ptr<LogSink> log;
    std::shared_ptr<Calendar> calendar;        // none: the local calendar
    uint64_t physicalMemory = 0;               // bytes
    std::shared_ptr<AsyncPauser> pauser;       // none: apps cannot be paused here
    std::shared_ptr<HistoryRecorder> history;  // none: no history is kept
};

// The one object between the core and the interface: it runs the watch loop, publishes what
// it found and carries out the user's commands. Main thread only.
class AppCoordinator : public QObject {
    Q_OBJECT

public:
    using BreachByEntity = popover_order::BreachByEntity;
    using KeySet = popover_order::KeySet;
    using RowStatusMap = std::unordered_map<RowID, RowStatus>;
    // Paused apps and when each resumes by itself (none: when the user resumes it).
    using PausedApps = std::unordered_map<EntityKey, std::optional<Date>>;

    static constexpr double usualSaveInterval = 300;       // seconds
    static constexpr double usualForgetAfter = 2'592'000;  // seconds (30 days)
    static constexpr double politeQuitCheckDelay = 5;      // seconds
    // A unit's kill heard this soon after the same kill was counted is that kill again.
    static constexpr double unitKillEchoWindow = 30;  // seconds
    // A process's kill announced again this soon is the same kill (a relay heard twice).
    static constexpr double announcedKillEchoWindow = 60;  // seconds

    explicit AppCoordinator(CoordinatorServices services, QObject* parent = nullptr);

    // Loads learned usage and starts the loop.
    void start();

    // Published state.
    const std::vector<Entity>& entities() const { return entities_; }
    const std::vector<Breach>& breaches() const { return breaches_; }
    const std::vector<Breach>& activeBreaches() const { return activeBreaches_; }
    DogMood mood() const { return mood_; }
    const MachineState& machine() const { return machine_; }
    const Strain& strain() const { return strain_; }
    const KeySet& alertingKeys() const { return alertingKeys_; }
    const RowStatusMap& rowStatus() const { return rowStatus_; }
    const std::vector<Entity>& sortedEntities() const { return sortedEntities_; }
    const BreachByEntity& breachByEntity() const { return breachByEntity_; }
    PopoverMode popoverMode() const { return popoverMode_; }
    // The day's kills of the system's, newest first, and the one the notice line shows.
    const std::vector<StoppedEntry>& recentlyStopped() const { return stopped_.entries(); }
    const std::optional<StoppedEntry>& stoppedNotice() const { return stopped_.notice(); }
    SortResource sortResource() const { return sortResource_; }
    const PausedApps& pausedApps() const { return pausedApps_; }
    bool anyAppPaused() const { return !pausedApps_.empty(); }
    YieldState yieldState(const EntityKey& key) const;
    // The line a pause, resume or yield that did not go through left on an app's row.
    std::optional<std::string> pauseLine(const EntityKey& key) const;
    bool canPauseApps() const { return services_.pauser != nullptr; }
    void setPopoverMode(PopoverMode mode);
    // A change re-sorts at once.
    void setSortResource(SortResource resource);

    SettingsStore& settings() const { return *services_.settings; }
    const WatchPipeline& pipeline() const { return pipeline_; }
    const UsualUsage& usual() const { return usual_; }

    // Commands. The quits take copies: callers pass parts of the entity list, which a tick
    // replaces. A polite quit of an app shows `askingPolitely` at once and is handled when the
    // desktop answers.
    void quit(Entity entity, bool force);
    // Quits or kills one member process of an entity (a process sub-row).
    void quit(ProcessSample process, EntityKey entity, bool force);
    void handle(const SignalResult& result, const RowID& row, bool force,
                std::optional<int32_t> watchPID);
    void ignore(const Entity& entity);
    void setBowl(Bowl bowl, const EntityKey& key);
    void snooze(const EntityKey& key, SnoozeDuration duration);
    void alwaysIgnore(const EntityKey& key);
    // Off duty: the dog stops watching (the settings' `pausedUntil`, the menus' "Pause watching").
    void goOffDutyFor(double seconds);
    void goOffDutyUntilReturned();
    void returnToDuty();
    void reevaluate();
    void popoverDismissedByUser();
    void dismissStoppedNotice();
    // The user's service manager reports that a unit ended for memory (systemd-oomd's kill).
    // It is named by the entity whose processes ran in it (`appID`, the app the unit ran), as
    // last seen.
    void noteUnitKill(const std::string& unit, const std::optional<std::string>& appID);
    // A user-space killer (earlyoom) announces that it killed a process. The entity that
    // process belonged to at the last tick is named when the names agree; else something was
    // stopped, as announced.
    void noteAnnouncedKill(const AnnouncedKill& kill);
    // Holds an app still for `seconds`, or until resumed (none); it is not judged meanwhile.
    void pauseApp(Entity entity, std::optional<double> seconds);
    void resumeApp(const EntityKey& key);
    void resumeAllApps();
    void letOthersGoFirst(Entity entity);
    void stopLettingOthersGoFirst(const EntityKey& key);
    // Thaws every paused app and waits for it: as the program ends.
    void endAppPausesNow();
    // Empties learned usage and writes the empty record at once.
    void forgetUsual();
    void saveUsual();

    // Queries.
    std::optional<std::pair<Entity, Breach>> headlineEntity() const;
    std::optional<Breach> breach(const EntityKey& key) const;

public slots:
    void willSleep();
    void didWake();

signals:
    // Something the popover shows changed; after every publication too (the history grows).
    void changed();
    // The dog's mood changed (the tray redraws it).
    void moodChanged();
    // The entities with open alerts changed (alert notifications follow them).
    void alertingKeysChanged();
    // A tick brought new alerts: the dog barks.
    void alerted();
    // A tick found the system's kills: the dog barks once, and where there is no tray a desktop
    // notification may carry `notice` ("The system stopped Firefox at 14:02 to free memory").
    void systemStopped(const QString& notice);
    // After every publication, changed or not: the usage history grows each tick.
    void published();

private:
    // The loop: one pass per poll interval; a newer generation ends older passes.
    void startLoop();
    void stopLoop();
    void runPass(uint64_t generation);
    void takeSample(uint64_t generation);
    void scheduleNextPass(uint64_t generation);
    double pollInterval() const;

    void apply(const std::vector<Entity>& entities, const MachineState& machine, double now);
    void noteKills(const std::vector<KillReport>& kills, Date date);
    void learnUsual(const std::vector<Entity>& entities, double now, Date date);
    void publish(const WatchPipeline::Step& step, Date date);
    void resort();
    void updateMood(DogMood mood);
    void pruneRowStatus(const std::vector<Entity>& entities);
    void setRowStatus(const RowID& row, std::optional<RowStatus> status);
    void checkPoliteQuit(const RowID& row, std::optional<int32_t> watchPID);
    WatchPipeline::MutedPredicate mutedAt(Date date) const;
    std::vector<Entity> judged(const std::vector<Entity>& entities) const;
    void setPauseLine(const EntityKey& key, const PauseOutcome& outcome, const std::string& action);
    void setYieldState(const EntityKey& key, YieldState state);
    void resumeDueApps();
    void scheduleResumeCheck();
    // Puts an event on the history's time line, named as the entity was last seen.
    void noteHistory(HistoryEventKind kind, std::optional<EntityKey> key, std::string detail = {},
                     std::optional<Resource> resource = std::nullopt);

    // Assigns only when the value really changed, and says whether it did.
    template <typename T>
    static bool assign(T& field, const T& value);

    CoordinatorServices services_;
    Clock& clock_;
    Timers& timers_;
    Logger log_;

    std::vector<Entity> entities_;
    std::vector<Breach> breaches_;
    std::vector<Breach> activeBreaches_;
    DogMood mood_ = DogMood::napping;
    MachineState machine_ = MachineState::calm(8, 8'589'934'592ULL);
    Strain strain_;
    KeySet alertingKeys_;
    RowStatusMap rowStatus_;
    std::vector<Entity> sortedEntities_;
    BreachByEntity breachByEntity_;
    PopoverMode popoverMode_ = PopoverMode::list;
    StoppedList stopped_;
    std::vector<std::pair<int32_t, Date>> announcedKills_;  // pids heard, for echoes
    SortResource sortResource_ = SortResource::cpu;
    PausedApps pausedApps_;
    std::unordered_map<EntityKey, YieldState> yielding_;
    std::unordered_map<EntityKey, std::string> pauseLines_;
    std::optional<TimerID> resumeCheck_;

    WatchPipeline pipeline_;
    UsualUsage usual_;
    uint64_t loopGeneration_ = 0;
    std::optional<TimerID> pendingPass_;
    bool samplerNeedsReset_ = false;
    std::optional<double> lastTickUptime_;
    double lastUsualSave_ = 0;
};

}  // namespace yipp
