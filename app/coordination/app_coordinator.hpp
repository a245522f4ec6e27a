#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/coordination/async_sampler.hpp"
#include "app/coordination/history_events.hpp"
#include "app/coordination/paused_apps.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"
#include "app/listing/popover_order.hpp"
#include "core/judgement/usual_usage_store.hpp"
#include "core/judgement/watch_pipeline.hpp"
#include "core/kills/kill_report.hpp"
#include "core/settings/settings_store.hpp"

namespace yipp {

// What the watch loop needs from the rest of the program.
struct CoordinatorServices {
    Clock& clock;
    Timers& timers;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AsyncSampler> sampler;
    std::optional<UsualUsageStore> usualStore;  // none when there is no data folder
    std::shared_ptr<LogSink> log;
    HistoryEvents& history;
    const PausedApps& paused;  // paused apps are listed but not judged
};

// The watch loop and what it publishes: one sample per poll interval through the watch pipeline,
// learned usage, and the judgement the dog, the panel and the settings window read; the dog's
// duty (watching or off duty) and the alert's dismissal. Main thread only.
class AppCoordinator : public QObject {
    Q_OBJECT

public:
    using BreachByEntity = popover_order::BreachByEntity;
    using KeySet = popover_order::KeySet;

    static constexpr double usualSaveInterval = 300;       // seconds
    static constexpr double usualForgetAfter = 2'592'000;  // seconds (30 days)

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
    const std::vector<Entity>& sortedEntities() const;
    const BreachByEntity& breachByEntity() const { return breachByEntity_; }
    PopoverMode popoverMode() const { return popoverMode_; }
    SortResource sortResource() const { return sortResource_; }
    void setPopoverMode(PopoverMode mode);
    // Whether the panel is on screen now; while it is not, a tick that changes nothing the dog
    // shows publishes nothing. None: always publish.
    void setPanelShown(std::function<bool()> shown) { panelShown_ = std::move(shown); }
    // A change re-sorts at once.
    void setSortResource(SortResource resource);

    SettingsStore& settings() const { return *services_.settings; }
    const WatchPipeline& pipeline() const { return pipeline_; }
    // For the commands, which end breaches and ignore them before judging again.
    WatchPipeline& pipeline() { return pipeline_; }
    const UsualUsage& usual() const { return usual_; }

    // Off duty: the dog stops watching (the settings' `pausedUntil`, the menus' "Pause watching").
    void goOffDutyFor(double seconds);
    void goOffDutyUntilReturned();
    void returnToDuty();
    void reevaluate();
    void popoverDismissedByUser();
    // Ends an entity's breaches at once: a paused app makes no noise.
    void endBreachesOf(const EntityKey& key);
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
    // After every publication, changed or not: the usage history grows each tick. With the panel
    // closed, only a tick that changes what the dog shows (its mood, headline or alert) publishes.
    void published();
    // A sample arrived and is about to be judged.
    void aboutToJudge();
    // A tick's entities are in place (before they are published).
    void ticked(const std::vector<Entity>& entities);
    // What a tick's kill counters found, often nothing.
    void killsSampled(const std::vector<KillReport>& kills);

private:
    // What the dog shows with the panel closed: a tick that changes none of it publishes nothing
    // then.
    struct DogFace {
        DogMood mood = DogMood::napping;
        std::optional<EntityKey> headline;
        PopoverMode popoverMode = PopoverMode::list;

        friend bool operator==(const DogFace&, const DogFace&) = default;
    };

    // The loop: the sampler keeps the pace while on duty; off duty, a pass per poll interval
    // here waits for the duty to start again. A newer generation ends older passes and paces.
    void startLoop();
    void stopLoop();
    void runPass(uint64_t generation);
    void startPace(uint64_t generation);
    void tickArrived(uint64_t generation, double now, std::optional<Snapshot> snapshot,
                     const std::string& failure);
    void followPace(uint64_t generation);
    void scheduleNextPass(uint64_t generation);
    void goOffDuty();
    double pollInterval() const;

    void apply(Snapshot& snapshot, double now);
    void learnUsual(const std::vector<Entity>& entities, double now, Date date);
    void publish(const WatchPipeline::Step& step, Date date, bool fromTick = false);
    void resort();
    void updateMood(DogMood mood);
    DogFace face() const;
    bool panelShown() const { return !panelShown_ || panelShown_(); }
    WatchPipeline::MutedPredicate mutedAt(Date date) const;
    const std::vector<Entity>& judged(const std::vector<Entity>& entities);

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
    // Sorted when asked for: a closed panel costs no copy or sort of the entities.
    mutable std::vector<Entity> sortedEntities_;
    mutable bool sortedStale_ = false;
    BreachByEntity breachByEntity_;
    std::function<bool()> panelShown_;
    std::optional<DogFace> publishedFace_;
    std::vector<Entity> watched_;  // the judged entities while some app is paused
    PopoverMode popoverMode_ = PopoverMode::list;
    SortResource sortResource_ = SortResource::cpu;

    WatchPipeline pipeline_;
    UsualUsage usual_;
    uint64_t loopGeneration_ = 0;
    std::optional<TimerID> pendingPass_;
    bool pacing_ = false;
    double paceInterval_ = 0;
    bool samplerNeedsReset_ = false;
    std::optional<double> lastTickUptime_;
    double lastUsualSave_ = 0;
};

}  // namespace yipp
