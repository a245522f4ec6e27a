#include "app/coordination/app_coordinator.hpp"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/desktop/time/clock_text.hpp"
#include "app/text/kill_texts.hpp"
#include "app/text/pause_texts.hpp"

namespace yipp {

namespace {

std::string describe(const EntityKey& key) {
    return key.isApp() ? "app(bundleID: \"" + key.payload() + "\")"
                       : "process(path: \"" + key.payload() + "\")";
}

std::string causeName(KillCause cause) {
    return cause == KillCause::oomd       ? "systemd-oomd"
           : cause == KillCause::earlyoom ? "earlyoom"
                                          : "kernel";
}

std::string describe(const KillReport& kill) {
    const std::string who = kill.entity ? describe(*kill.entity) : "something";
    return who + " cause=" + causeName(kill.cause) + " count=" + std::to_string(kill.count) +
           " memory=" + std::to_string(kill.memoryBytes) +
           (kill.unit ? " unit=" + *kill.unit : std::string());
}

// The killer gives the kernel's short name, cut to 15 bytes; ours is completed from the path.
bool namesAgree(const RawProcess& process, const std::string& announced) {
    const auto named = [&](std::string_view name) {
        return !name.empty() && name.starts_with(announced.substr(0, 15)) &&
               (announced.size() <= 15 || name == announced);
    };
    if (named(process.name)) return true;
    if (!process.path) return false;
    const auto slash = process.path->rfind('/');
    return named(
        std::string_view(*process.path).substr(slash == std::string::npos ? 0 : slash + 1));
}

QString shortTime(Date date) {
    const auto millis = static_cast<qint64>(std::llround(date.unixSeconds() * 1000));
    return ClockText::shortTime(QDateTime::fromMSecsSinceEpoch(millis).time(), QLocale::system());
}

}  // namespace

AppCoordinator::AppCoordinator(CoordinatorServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clock_(services_.clock),
      timers_(services_.timers),
      log_(services_.log, "coordinator") {
    if (!services_.calendar) services_.calendar = std::make_shared<LocalCalendar>();
}

template <typename T>
bool AppCoordinator::assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

void AppCoordinator::start() {
    usual_ = services_.usualStore ? services_.usualStore->load() : UsualUsage{};
    usual_.prune(clock_.now().adding(-usualForgetAfter));
    lastUsualSave_ = clock_.uptime();
    if (services_.pauser) {
        // What a crash or a power cut left frozen runs again before anything else.
        services_.pauser->resumeLeftovers(
            [self = QPointer(this)](std::vector<std::string> failures) {
                if (!self) return;
                for (const std::string& failure : failures)
                    self->log_.error("resuming what an earlier run paused failed: " + failure);
            });
    }
    startLoop();
}

void AppCoordinator::startLoop() {
    stopLoop();
    runPass(loopGeneration_);
}

void AppCoordinator::stopLoop() {
    ++loopGeneration_;
    if (pendingPass_) timers_.cancel(*pendingPass_);
    pendingPass_.reset();
}

void AppCoordinator::runPass(uint64_t generation) {
    if (generation != loopGeneration_) return;
    if (services_.settings->isPaused(clock_.now())) {
        samplerNeedsReset_ = true;
        scheduleNextPass(generation);
        return;
    }
    if (!samplerNeedsReset_) {
        takeSample(generation);
        return;
    }
    samplerNeedsReset_ = false;
    services_.sampler->reset([self = QPointer(this), generation] {
        if (self) self->takeSample(generation);
    });
}

void AppCoordinator::takeSample(uint64_t generation) {
    const double now = clock_.uptime();
    services_.sampler->sample(
        now, [self = QPointer(this), generation, now](std::optional<Snapshot> snapshot,
                                                      const std::string& failure) {
            if (!self) return;
            // A tick already under way still lands, as one that began before a sleep would.
            if (snapshot) {
                self->apply(snapshot->entities, snapshot->machine, now);
                self->noteKills(snapshot->kills, self->clock_.now());
            } else {
                self->log_.error("sampling failed: " + failure + "; skipping this tick");
            }
            self->scheduleNextPass(generation);
        });
}

void AppCoordinator::scheduleNextPass(uint64_t generation) {
    if (generation != loopGeneration_) return;
    const double interval = pollInterval();
    pendingPass_ = timers_.schedule(interval, interval / 10, [self = QPointer(this), generation] {
        if (!self) return;
        self->pendingPass_.reset();
        self->runPass(generation);
    });
}

double AppCoordinator::pollInterval() const {
    const double interval = services_.settings->pollInterval();
    // Only the four offered paces are ever stored; anything else must not spin the loop.
    return std::isfinite(interval) && interval >= 1 ? interval : SettingsStore::defaultPollInterval;
}

void AppCoordinator::willSleep() {
    stopLoop();
    noteHistory(HistoryEventKind::sleep, std::nullopt);
}

void AppCoordinator::didWake() {
    noteHistory(HistoryEventKind::wake, std::nullopt);
    pipeline_.resetTimers();
    lastTickUptime_.reset();
    stopLoop();
    services_.sampler->reset([self = QPointer(this)] {
        if (self) self->startLoop();
    });
}

WatchPipeline::MutedPredicate AppCoordinator::mutedAt(Date date) const {
    return [settings = services_.settings, date](const EntityKey& key) {
        return settings->isMuted(key, date);
    };
}

void AppCoordinator::apply(const std::vector<Entity>& entities, const MachineState& machine,
                           double now) {
    const Date date = clock_.now();
    SettingsStore& settings = *services_.settings;
    settings.pruneExpired(date);
    const bool paused = settings.isPaused(date);
    resumeDueApps();
    // A paused app is still listed, but neither judged nor learned from: its zeros are not use.
    const std::vector<Entity> watched = judged(entities);
    const WatchPipeline::Step step = pipeline_.step(
        watched, machine, settings.limits(), settings.bowls(), usual_, mutedAt(date), paused, now);
    learnUsual(watched, now, date);
    machine_ = machine;
    entities_ = entities;
    pruneRowStatus(entities);
    if (services_.history) services_.history->record(entities, machine, step.strain, date);
    publish(step, date);
}

void AppCoordinator::noteKills(const std::vector<KillReport>& kills, Date date) {
    bool listChanged = stopped_.prune(date, *services_.calendar);
    if (!kills.empty()) {
        for (const KillReport& kill : kills) {
            log_.info("system stopped " + describe(kill));
            if (services_.history) {
                services_.history->note(HistoryEvent{date, HistoryEventKind::systemKill,
                                                     kill.entity, kill.displayName, std::nullopt,
                                                     causeName(kill.cause)});
            }
        }
        stopped_.add(kills, date);
        listChanged = true;
    }
    if (listChanged) emit changed();
    if (kills.empty() || !stopped_.notice()) return;
    const KillReport& shown = stopped_.notice()->report;
    emit systemStopped(QString::fromStdString(
        KillTexts::notice(shown, shown.displayName, shortTime(date).toStdString())));
}

void AppCoordinator::learnUsual(const std::vector<Entity>& entities, double now, Date date) {
    if (lastTickUptime_ && !services_.settings->isPaused(date)) {
        usual_.record(entities, now - *lastTickUptime_, 3 * pollInterval(), date);
        if (now - lastUsualSave_ >= usualSaveInterval) saveUsual();
    }
    lastTickUptime_ = now;
}

void AppCoordinator::publish(const WatchPipeline::Step& step, Date date) {
    breaches_ = step.breaches;
    strain_ = step.strain;

    const MoodEngine& engine = pipeline_.engine();
    std::vector<Breach> active;
    KeySet alerting;
    for (const Breach& breach : step.breaches) {
        if (!services_.settings->isMuted(breach.key.entity, date) &&
            !engine.isIgnored(breach.key)) {
            active.push_back(breach);
        }
        if (engine.openAlertIDs().contains(breach.id)) alerting.insert(breach.key.entity);
    }
    activeBreaches_ = active;
    if (assign(alertingKeys_, alerting)) emit alertingKeysChanged();

    resort();
    updateMood(step.mood);

    for (const Breach& alert : step.newAlerts) {
        noteHistory(HistoryEventKind::bark, alert.key.entity, std::string(toString(alert.reason)),
                    alert.key.resource);
    }
    if (!step.newAlerts.empty()) {
        popoverMode_ = PopoverMode::alert;
        emit alerted();
    } else if (popoverMode_ == PopoverMode::alert && alertingKeys_.empty()) {
        popoverMode_ = PopoverMode::list;
    }
    emit changed();
    emit published();
}

void AppCoordinator::resort() {
    breachByEntity_ = popover_order::strongestBreaches(activeBreaches_);
    sortedEntities_ =
        popover_order::sorted(entities_, alertingKeys_, breachByEntity_, sortResource_);
}

void AppCoordinator::updateMood(DogMood mood) {
    if (assign(mood_, mood)) emit moodChanged();
}

void AppCoordinator::pruneRowStatus(const std::vector<Entity>& entities) {
    if (rowStatus_.empty()) return;
    std::unordered_map<EntityKey, std::unordered_set<int32_t>> members;
    for (const Entity& entity : entities) {
        auto& pids = members[entity.key];
        for (const ProcessSample& member : entity.members) pids.insert(member.process.pid());
    }
    RowStatusMap kept;
    for (const auto& [row, status] : rowStatus_) {
        const auto entity = members.find(row.entity);
        if (entity != members.end() && (!row.pid || entity->second.contains(*row.pid)))
            kept.emplace(row, status);
    }
    if (kept.size() == rowStatus_.size()) return;
    rowStatus_ = std::move(kept);
    emit changed();
}

void AppCoordinator::saveUsual() {
    lastUsualSave_ = clock_.uptime();
    // A long run must not keep what a restart would forget.
    usual_.prune(clock_.now().adding(-usualForgetAfter));
    const std::optional<std::string> failure = services_.usualStore
                                                   ? services_.usualStore->save(usual_)
                                                   : std::optional<std::string>("no data folder");
    if (failure) log_.error("saving usual usage failed: " + *failure);
}

void AppCoordinator::setPopoverMode(PopoverMode mode) {
    if (assign(popoverMode_, mode)) emit changed();
}

void AppCoordinator::setSortResource(SortResource resource) {
    if (!assign(sortResource_, resource)) return;
    resort();
    emit changed();
}

void AppCoordinator::quit(Entity entity, bool force) {
    std::optional<int32_t> watchPID = entity.mainPID;
    if (!watchPID && !entity.members.empty()) watchPID = entity.members.front().process.pid();
    const RowID row{entity.key, std::nullopt};
    noteHistory(force ? HistoryEventKind::kill : HistoryEventKind::quit, entity.key);
    if (force) {
        handle(services_.actions->kill(entity), row, true, watchPID);
        return;
    }
    // The desktop answers later; meanwhile the row says it is asking, and the panel runs on.
    setRowStatus(row, RowStatus::askingPolitely());
    services_.actions->quit(entity, [self = QPointer(this), row, watchPID](SignalResult result) {
        if (!self) return;
        // A newer action on the row, or the row's end at a tick, came first: it stands.
        const auto status = self->rowStatus_.find(row);
        if (status == self->rowStatus_.end() || status->second != RowStatus::askingPolitely())
            return;
        self->handle(result, row, false, watchPID);
    });
}

void AppCoordinator::quit(ProcessSample process, EntityKey entity, bool force) {
    noteHistory(force ? HistoryEventKind::kill : HistoryEventKind::quit, entity,
                process.process.name);
    const SignalResult result =
        force ? services_.actions->kill(process) : services_.actions->quit(process);
    handle(result, RowID{entity, process.process.pid()}, force, process.process.pid());
}

void AppCoordinator::handle(const SignalResult& result, const RowID& row, bool force,
                            std::optional<int32_t> watchPID) {
    log_.info("action on " + describe(row.entity) + " force=" + (force ? "true" : "false") +
              " result=" + toString(result));
    switch (result.kind()) {
        case SignalResult::Kind::sent:
            if (force) {
                setRowStatus(row, std::nullopt);
            } else {
                setRowStatus(row, RowStatus::askingPolitely());
                timers_.schedule(politeQuitCheckDelay, 0, [self = QPointer(this), row, watchPID] {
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

void AppCoordinator::checkPoliteQuit(const RowID& row, std::optional<int32_t> watchPID) {
    const auto status = rowStatus_.find(row);
    // A newer action on the row replaced the polite request; leave its status alone.
    if (status == rowStatus_.end() || status->second != RowStatus::askingPolitely()) return;
    const bool stillRunning = watchPID && services_.actions->isAlive(*watchPID);
    setRowStatus(row, stillRunning ? std::optional(RowStatus::stillAlive()) : std::nullopt);
}

void AppCoordinator::setRowStatus(const RowID& row, std::optional<RowStatus> status) {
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

void AppCoordinator::ignore(const Entity& entity) {
    noteHistory(HistoryEventKind::ignore, entity.key, "for now");
    const double now = clock_.uptime();
    for (const Breach& breach : breaches_) {
        if (breach.key.entity == entity.key) pipeline_.engine().ignore(breach.key, now);
    }
    reevaluate();
}

void AppCoordinator::setBowl(Bowl bowl, const EntityKey& key) {
    services_.settings->setBowl(bowl, key);
    const double allowance = services_.settings->limits(key).memory.threshold *
                             static_cast<double>(services_.physicalMemory);
    for (const Breach& breach : breaches_) {
        if (breach.key == BreachKey{key, Resource::memory} && breach.lastValue <= allowance) {
            pipeline_.endBreach(breach.key);
        }
    }
    reevaluate();
}

void AppCoordinator::snooze(const EntityKey& key, SnoozeDuration duration) {
    services_.settings->snooze(key, until(duration, clock_.now(), *services_.calendar));
    noteHistory(HistoryEventKind::snooze, key, std::string(toString(duration)));
    reevaluate();
}

void AppCoordinator::alwaysIgnore(const EntityKey& key) {
    services_.settings->alwaysIgnore(key);
    noteHistory(HistoryEventKind::ignore, key, "always");
    reevaluate();
}

void AppCoordinator::goOffDutyFor(double seconds) {
    services_.settings->setPausedUntil(clock_.now().adding(seconds));
    reevaluate();
}

void AppCoordinator::goOffDutyUntilReturned() {
    services_.settings->setPausedUntil(Date::distantFuture());
    reevaluate();
}

void AppCoordinator::returnToDuty() {
    services_.settings->setPausedUntil(std::nullopt);
    reevaluate();
}

void AppCoordinator::reevaluate() {
    const Date date = clock_.now();
    const bool paused = services_.settings->isPaused(date);
    publish(pipeline_.reevaluate(mutedAt(date), paused, clock_.uptime()), date);
}

void AppCoordinator::popoverDismissedByUser() {
    if (popoverMode_ != PopoverMode::alert) return;
    pipeline_.engine().alertDismissed();
    alertingKeys_.clear();
    emit alertingKeysChanged();
    resort();
    popoverMode_ = PopoverMode::list;
    updateMood(pipeline_.engine().mood());
    emit changed();
}

void AppCoordinator::noteUnitKill(const std::string& unit,
                                  const std::optional<std::string>& appID) {
    const Date date = clock_.now();
    KillReport report;
    report.cause = KillCause::oomd;
    report.unit = unit;
    if (appID) {
        for (const Entity& entity : entities_) {
            const bool ranThere = std::any_of(
                entity.members.begin(), entity.members.end(),
                [&](const ProcessSample& member) { return member.process.appID == appID; });
            if (!ranThere) continue;
            report.entity = entity.key;
            report.displayName = entity.displayName;
            report.memoryBytes = entity.memoryBytes;
            break;
        }
    }
    // A kernel kill inside the unit also ends it this way; the counters have told of it then.
    const std::string suffix = "/" + unit;
    for (const StoppedEntry& entry : stopped_.entries()) {
        if (date.secondsSince(entry.at) > unitKillEchoWindow) break;
        const bool sameUnit = entry.report.unit &&
                              (*entry.report.unit == unit || entry.report.unit->ends_with(suffix));
        if (sameUnit || (report.entity && entry.report.entity == report.entity)) return;
    }
    noteKills({report}, date);
}

void AppCoordinator::noteAnnouncedKill(const AnnouncedKill& kill) {
    const Date date = clock_.now();
    std::erase_if(announcedKills_, [&](const auto& heard) {
        return date.secondsSince(heard.second) > announcedKillEchoWindow;
    });
    const bool echo = std::any_of(announcedKills_.begin(), announcedKills_.end(),
                                  [&](const auto& heard) { return heard.first == kill.pid; });
    if (echo) return;
    announcedKills_.emplace_back(kill.pid, date);

    KillReport report;
    report.cause = KillCause::earlyoom;
    for (const Entity& entity : entities_) {
        for (const ProcessSample& member : entity.members) {
            if (member.process.pid() != kill.pid || !namesAgree(member.process, kill.name))
                continue;
            report.entity = entity.key;
            report.displayName = entity.displayName;
            report.memoryBytes = member.memoryBytes();
        }
    }
    noteKills({report}, date);
}

void AppCoordinator::dismissStoppedNotice() {
    if (stopped_.dismissNotice()) emit changed();
}

void AppCoordinator::forgetUsual() {
    usual_.forgetAll();
    saveUsual();
}

std::vector<Entity> AppCoordinator::judged(const std::vector<Entity>& entities) const {
    if (pausedApps_.empty()) return entities;
    std::vector<Entity> watched;
    watched.reserve(entities.size());
    for (const Entity& entity : entities) {
        if (!pausedApps_.contains(entity.key)) watched.push_back(entity);
    }
    return watched;
}

YieldState AppCoordinator::yieldState(const EntityKey& key) const {
    const auto found = yielding_.find(key);
    return found == yielding_.end() ? YieldState::none : found->second;
}

std::optional<std::string> AppCoordinator::pauseLine(const EntityKey& key) const {
    const auto found = pauseLines_.find(key);
    if (found == pauseLines_.end()) return std::nullopt;
    return found->second;
}

void AppCoordinator::setPauseLine(const EntityKey& key, const PauseOutcome& outcome,
                                  const std::string& action) {
    if (outcome.kind != PauseOutcome::Kind::done)
        log_.error(action + " of " + describe(key) +
                   " did not go through: " + (outcome.detail.empty() ? "refused" : outcome.detail));
    const auto line = PauseTexts::outcomeLine(outcome, action);
    if (line) {
        pauseLines_[key] = *line;
    } else {
        pauseLines_.erase(key);
    }
}

void AppCoordinator::setYieldState(const EntityKey& key, YieldState state) {
    if (state == YieldState::none) {
        yielding_.erase(key);
    } else {
        yielding_[key] = state;
    }
    emit changed();
}

void AppCoordinator::pauseApp(Entity entity, std::optional<double> seconds) {
    if (!services_.pauser) return;
    std::optional<Date> until;
    if (seconds) until = clock_.now().adding(*seconds);
    const EntityKey key = entity.key;
    services_.pauser->pause(std::move(entity), until,
                            [self = QPointer(this), key, until](PauseOutcome outcome) {
                                if (!self) return;
                                self->setPauseLine(key, outcome, "pause");
                                if (outcome.kind == PauseOutcome::Kind::done) {
                                    self->log_.info("paused " + describe(key));
                                    self->pausedApps_[key] = until;
                                    // Its breaches end now: a paused app makes no noise.
                                    for (const Breach& breach : self->breaches_) {
                                        if (breach.key.entity == key)
                                            self->pipeline_.endBreach(breach.key);
                                    }
                                    self->scheduleResumeCheck();
                                }
                                self->reevaluate();
                            });
}

void AppCoordinator::resumeApp(const EntityKey& key) {
    if (!services_.pauser) return;
    services_.pauser->resume(key, [self = QPointer(this), key](PauseOutcome outcome) {
        if (!self) return;
        self->setPauseLine(key, outcome, "resume");
        if (outcome.kind == PauseOutcome::Kind::done) {
            self->log_.info("resumed " + describe(key));
            self->pausedApps_.erase(key);
            self->scheduleResumeCheck();
        }
        emit self->changed();
    });
}

void AppCoordinator::resumeAllApps() {
    std::vector<EntityKey> keys;
    for (const auto& [key, until] : pausedApps_) keys.push_back(key);
    for (const EntityKey& key : keys) resumeApp(key);
}

void AppCoordinator::endAppPausesNow() {
    if (!services_.pauser) return;
    services_.pauser->resumeAllNow();
    pausedApps_.clear();
}

void AppCoordinator::resumeDueApps() {
    const Date now = clock_.now();
    std::vector<EntityKey> due;
    for (const auto& [key, until] : pausedApps_) {
        if (until && *until <= now) due.push_back(key);
    }
    for (const EntityKey& key : due) resumeApp(key);
}

void AppCoordinator::scheduleResumeCheck() {
    if (resumeCheck_) timers_.cancel(*resumeCheck_);
    resumeCheck_.reset();
    std::optional<Date> soonest;
    for (const auto& [key, until] : pausedApps_) {
        if (until && (!soonest || *until < *soonest)) soonest = until;
    }
    if (!soonest) return;
    const double delay = std::max(0.0, soonest->secondsSince(clock_.now()));
    resumeCheck_ = timers_.schedule(delay, 0, [self = QPointer(this)] {
        if (!self) return;
        self->resumeCheck_.reset();
        self->resumeDueApps();
    });
}

void AppCoordinator::letOthersGoFirst(Entity entity) {
    if (!services_.pauser) return;
    const EntityKey key = entity.key;
    services_.pauser->yield(std::move(entity),
                            [self = QPointer(this), key](PauseOutcome outcome, YieldState state) {
                                if (!self) return;
                                self->setPauseLine(key, outcome, "calm");
                                self->setYieldState(key, state);
                            });
}

void AppCoordinator::stopLettingOthersGoFirst(const EntityKey& key) {
    if (!services_.pauser) return;
    services_.pauser->stopYielding(
        key, [self = QPointer(this), key](PauseOutcome outcome, YieldState state) {
            if (!self) return;
            self->setPauseLine(key, outcome, "undo the calm of");
            self->setYieldState(key, state);
        });
}

void AppCoordinator::noteHistory(HistoryEventKind kind, std::optional<EntityKey> key,
                                 std::string detail, std::optional<Resource> resource) {
    if (!services_.history) return;
    std::string name;
    if (key) {
        const auto seen = std::find_if(entities_.begin(), entities_.end(),
                                       [&](const Entity& entity) { return entity.key == *key; });
        name = seen != entities_.end() ? seen->displayName : key->payload();
    }
    services_.history->note(HistoryEvent{clock_.now(), kind, std::move(key), std::move(name),
                                         resource, std::move(detail)});
}

std::optional<std::pair<Entity, Breach>> AppCoordinator::headlineEntity() const {
    return popover_order::headline(sortedEntities_, alertingKeys_, breachByEntity_, mood_);
}

std::optional<Breach> AppCoordinator::breach(const EntityKey& key) const {
    const auto found = breachByEntity_.find(key);
    if (found == breachByEntity_.end()) return std::nullopt;
    return found->second;
}

}  // namespace yipp
