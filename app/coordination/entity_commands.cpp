/*
 * Carries out the user's commands and keeps the outcome shown on each row. Quits and kills pass
 * their signal result to `handle`, which turns it into a row status; a polite quit that was sent
 * also gets a timed check on whether the watched process is still alive. Callbacks may come late,
 * so they act only if the row still shows the polite request. The other commands change the engine
 * or the settings, note the event in the history and have the watch judge again.
 */
#include "app/coordination/entity_commands.hpp"

#include <QPointer>
#include <unordered_set>

#include "app/coordination/app_coordinator.hpp"
#include "app/coordination/entity_description.hpp"

namespace yipp {

// `services` has been moved from by the time the logger is built, so the logger reads `services_`,
// which must stay declared before `log_`.
EntityCommands::EntityCommands(Services services)
    : services_(std::move(services)), log_(services_.log, "coordinator") {
    // `snooze` dereferences the calendar without a check, so it must be set here.
    if (!services_.calendar) services_.calendar = std::make_shared<LocalCalendar>();
}

// A row without a pid needs only its entity in the list; a row with one also needs that pid among
// the entity's members. If an app now has pids 10 and 11, its own row and row 10 stay, while row
// 12 goes.
void EntityCommands::pruneRowStatus(const std::vector<Entity>& entities) {
    if (rowStatus_.empty()) return;
    std::unordered_map<EntityKey, std::unordered_set<int32_t>> members;
    for (const Entity& entity : entities) {
        // Indexing creates the entry even for an entity without members, which keeps the status of
        // its own row.
        auto& pids = members[entity.key];
        for (const ProcessSample& member : entity.members) pids.insert(member.process.pid());
    }
    RowStatusMap kept;
    for (const auto& [row, status] : rowStatus_) {
        const auto entity = members.find(row.entity);
        if (entity != members.end() && (!row.pid || entity->second.contains(*row.pid)))
            kept.emplace(row, status);
    }
    // `kept` is a subset of `rowStatus_`, so equal sizes mean nothing was removed and no signal is
    // due.
    if (kept.size() == rowStatus_.size()) return;
    rowStatus_ = std::move(kept);
    emit changed();
}

void EntityCommands::quit(Entity entity, bool force) {
    // The follow-up check can watch only one process: the main one if known, otherwise the first
    // member. With neither it stays empty, and the check then counts the app as ended.
    std::optional<int32_t> watchPID = entity.mainPID;
    if (!watchPID && !entity.members.empty()) watchPID = entity.members.front().process.pid();
    const RowID row{entity.key, std::nullopt};
    services_.history.note(force ? HistoryEventKind::kill : HistoryEventKind::quit, entity.key);
    if (force) {
        handle(services_.actions->kill(entity), row, true, watchPID);
        return;
    }
    // The desktop answers later; meanwhile the row says it is asking, and the panel runs on.
    setRowStatus(row, RowStatus::askingPolitely());
    // The status has to be in place before this call, because the callback drops an answer that
    // finds anything else on the row. The weak pointer covers an answer that arrives after this
    // object is gone.
    services_.actions->quit(entity, [self = QPointer(this), row, watchPID](SignalResult result) {
        if (!self) return;
        // A newer action on the row, or the row's end at a tick, came first: it stands.
        const auto status = self->rowStatus_.find(row);
        if (status == self->rowStatus_.end() || status->second != RowStatus::askingPolitely())
            return;
        self->handle(result, row, false, watchPID);
    });
}

// The result is returned directly here, so it is handled at once with no interim status. The same
// pid names the sub-row and is the one watched.
void EntityCommands::quit(ProcessSample process, EntityKey entity, bool force) {
    services_.history.note(force ? HistoryEventKind::kill : HistoryEventKind::quit, entity,
                           process.process.name);
    const SignalResult result =
        force ? services_.actions->kill(process) : services_.actions->quit(process);
    handle(result, RowID{entity, process.process.pid()}, force, process.process.pid());
}

void EntityCommands::handle(const SignalResult& result, const RowID& row, bool force,
                            std::optional<int32_t> watchPID) {
    log_.info("action on " + describe(row.entity) + " force=" + (force ? "true" : "false") +
              " result=" + toString(result));
    switch (result.kind()) {
        case SignalResult::Kind::sent:
            if (force) {
                // A kill that was sent leaves nothing to report, so an older status on the row is
                // cleared.
                setRowStatus(row, std::nullopt);
            } else {
                // After an app's quit the row already says this and no signal follows; for a
                // single process this is where it first appears.
                setRowStatus(row, RowStatus::askingPolitely());
                services_.timers.schedule(politeQuitCheckDelay, 0,
                                          [self = QPointer(this), row, watchPID] {
                                              if (self) self->checkPoliteQuit(row, watchPID);
                                          });
            }
            break;
        case SignalResult::Kind::notAllowed:
            setRowStatus(row, RowStatus::notAllowed());
            break;
        case SignalResult::Kind::alreadyGone:
            setRowStatus(row, RowStatus::gone());
            break;
        case SignalResult::Kind::failed:
            setRowStatus(row, RowStatus::failed(result.code()));
            break;
    }
}

void EntityCommands::checkPoliteQuit(const RowID& row, std::optional<int32_t> watchPID) {
    const auto status = rowStatus_.find(row);
    // A newer action on the row replaced the polite request; leave its status alone.
    if (status == rowStatus_.end() || status->second != RowStatus::askingPolitely()) return;
    const bool stillRunning = watchPID && services_.actions->isAlive(*watchPID);
    setRowStatus(row, stillRunning ? std::optional(RowStatus::stillAlive()) : std::nullopt);
}

// An empty status removes the row's entry. `changed` is emitted only for a real difference:
// clearing an absent row or setting an equal status stays silent.
void EntityCommands::setRowStatus(const RowID& row, std::optional<RowStatus> status) {
    const auto existing = rowStatus_.find(row);
    if (!status) {
        if (existing == rowStatus_.end()) return;
        rowStatus_.erase(existing);
    } else if (existing == rowStatus_.end()) {
        rowStatus_.emplace(row, *status);
    } else if (existing->second == *status) {
        return;
    } else {
        existing->second = *status;
    }
    emit changed();
}

void EntityCommands::ignore(const Entity& entity) {
    services_.history.note(HistoryEventKind::ignore, entity.key, "for now");
    AppCoordinator& watch = services_.watch;
    // One reading of the clock serves the whole loop, so all of the entity's breaches are ignored
    // from the same moment. Resources not in breach now are not covered.
    const double now = services_.clock.uptime();
    for (const Breach& breach : watch.breaches()) {
        if (breach.key.entity == entity.key) watch.pipeline().engine().ignore(breach.key, now);
    }
    watch.reevaluate();
}

// The bowl is stored first because the limits read below must already reflect it. A memory breach
// that fits the new allowance ends at once: with a threshold of 0.25 and 16 GiB of memory the
// allowance is 4 GiB, so a last value of 3 GiB ends the breach and 5 GiB leaves it. Breaches of
// other resources are untouched.
void EntityCommands::setBowl(Bowl bowl, const EntityKey& key) {
    AppCoordinator& watch = services_.watch;
    SettingsStore& settings = watch.settings();
    settings.setBowl(bowl, key);
    services_.history.note(HistoryEventKind::bowl, key, std::string(toString(bowl)));
    const double allowance =
        settings.limits(key).memory.threshold * static_cast<double>(services_.physicalMemory);
    for (const Breach& breach : watch.breaches()) {
        if (breach.key == BreachKey{key, Resource::memory} && breach.lastValue <= allowance) {
            watch.pipeline().endBreach(breach.key);
        }
    }
    watch.reevaluate();
}

// The duration becomes an end time here, so the settings receive a moment and not a length.
void EntityCommands::snooze(const EntityKey& key, SnoozeDuration duration) {
    services_.watch.settings().snooze(key,
                                      until(duration, services_.clock.now(), *services_.calendar));
    services_.history.note(HistoryEventKind::snooze, key, std::string(toString(duration)));
    services_.watch.reevaluate();
}

// Unlike `ignore`, this goes to the settings by entity, so it needs no breach under way.
void EntityCommands::alwaysIgnore(const EntityKey& key) {
    services_.watch.settings().alwaysIgnore(key);
    services_.history.note(HistoryEventKind::ignore, key, "always");
    services_.watch.reevaluate();
}

}  // namespace yipp
