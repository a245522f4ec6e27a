/*
 * Builds the coordination objects in dependency order and connects them. The watch loop is the
 * centre: its entity list supplies the names in the history and the kills, its ticks prune row
 * statuses, and answers about pauses come back to it as another round of judging. The members are
 * declared in the order they are made, so destruction runs the other way and the history outlives
 * the watch, pauses, commands and kills. `start` and `finish` bracket the run and both deal with
 * pauses first.
 */
#include "app/coordination/coordination.hpp"

#include "app/desktop/watchers/earlyoom_watcher.hpp"
#include "app/desktop/watchers/unit_oom_watcher.hpp"
#include "core/platform/linux/cgroup_app_id.hpp"

namespace yipp {

// Without a shared `PausedApps` an empty one is made, because `pausedApps_` is dereferenced below
// without a check.
Coordination::Coordination(CoordinationServices services)
    : pausedApps_(services.pausedApps ? services.pausedApps : std::make_shared<PausedApps>()),
      history_(std::make_unique<HistoryEvents>(services.history, services.clock)) {
    watch_ = std::make_unique<AppCoordinator>(CoordinatorServices{
        .clock = services.clock,
        .timers = services.timers,
        .settings = services.settings,
        .sampler = services.sampler,
        .usualStore = services.usualStore,
        .log = services.log,
        .history = *history_,
        .paused = *pausedApps_,
    });
    // The history keeps a pointer to this list, not a copy, so one call is enough for names to
    // follow later ticks. It needs `entities()` to refer to a list that lives as long as the
    // watch.
    history_->nameAsSeenIn(watch_->entities());
    pauses_ =
        std::make_unique<AppPauses>(services.clock, services.timers, services.pauser, pausedApps_,
                                    services.ioDelegation.get(), *history_, services.log);
    commands_ = std::make_unique<EntityCommands>(EntityCommands::Services{
        .watch = *watch_,
        .clock = services.clock,
        .timers = services.timers,
        .actions = services.actions,
        .calendar = services.calendar,
        .history = *history_,
        .log = services.log,
        .physicalMemory = services.physicalMemory,
    });
    kills_ = std::make_unique<SystemKills>(services.clock, services.calendar, *history_,
                                           services.log, watch_->entities());

    AppCoordinator* watch = watch_.get();
    QObject::connect(watch, &AppCoordinator::aboutToJudge, pauses_.get(), &AppPauses::resumeDue);
    QObject::connect(watch, &AppCoordinator::ticked, commands_.get(),
                     &EntityCommands::pruneRowStatus);
    // When the app is held, its breaches end before the judging, so that round no longer finds
    // them. When it is not, the breaches stay and are only judged again.
    QObject::connect(pauses_.get(), &AppPauses::pauseAnswered, watch,
                     [watch](const EntityKey& key, bool held) {
                         if (held) watch->endBreachesOf(key);
                         watch->reevaluate();
                     });
    wireKillSources(services);
}

// Every way the dog hears of the system's kills ends in one list.
void Coordination::wireKillSources(const CoordinationServices& services) {
    SystemKills* kills = kills_.get();
    QObject::connect(watch_.get(), &AppCoordinator::killsSampled, kills, &SystemKills::noteKills);
    // Both killers are optional, and a null pointer leaves that source unconnected. As receiver,
    // `kills` also bounds the lambda's life: Qt drops the connection when it is destroyed.
    if (services.unitKills) {
        QObject::connect(services.unitKills, &UnitOomWatcher::unitKilled, kills,
                         [kills](const QString& unit) {
                             const std::string name = unit.toStdString();
                             kills->noteUnitKill(name, linux_apps::appIDFromUnit(name));
                         });
    }
    if (services.earlyoomKills) {
        QObject::connect(services.earlyoomKills, &EarlyoomWatcher::processKilled, kills,
                         [kills](qint32 pid, const QString& name) {
                             kills->noteAnnouncedKill({pid, name.toStdString()});
                         });
    }
}

void Coordination::start() {
    pauses_->resumeLeftovers();
    watch_->start();
}

void Coordination::finish() {
    pauses_->endAppPausesNow();
    watch_->saveUsual();
}

}  // namespace yipp
