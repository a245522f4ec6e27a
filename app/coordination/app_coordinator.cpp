#include "app/coordination/app_coordinator.hpp"

#include <cmath>

namespace yipp {

AppCoordinator::AppCoordinator(CoordinatorServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clock_(services_.clock),
      timers_(services_.timers),
      log_(services_.log, "coordinator") {}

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
                emit self->killsSampled(snapshot->kills);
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
    services_.history.note(HistoryEventKind::sleep, std::nullopt);
}

void AppCoordinator::didWake() {
    services_.history.note(HistoryEventKind::wake, std::nullopt);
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
    emit aboutToJudge();
    // A paused app is still listed, but neither judged nor learned from: its zeros are not use.
    const std::vector<Entity> watched = judged(entities);
    const WatchPipeline::Step step = pipeline_.step(
        watched, machine, settings.limits(), settings.bowls(), usual_, mutedAt(date), paused, now);
    learnUsual(watched, now, date);
    machine_ = machine;
    entities_ = entities;
    emit ticked(entities_);
    services_.history.record(entities, machine, step.strain, date);
    publish(step, date);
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
        services_.history.note(HistoryEventKind::bark, alert.key.entity,
                               std::string(toString(alert.reason)), alert.key.resource);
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

void AppCoordinator::endBreachesOf(const EntityKey& key) {
    for (const Breach& breach : breaches_) {
        if (breach.key.entity == key) pipeline_.endBreach(breach.key);
    }
}

void AppCoordinator::forgetUsual() {
    usual_.forgetAll();
    saveUsual();
}

std::vector<Entity> AppCoordinator::judged(const std::vector<Entity>& entities) const {
    if (!services_.paused.any()) return entities;
    std::vector<Entity> watched;
    watched.reserve(entities.size());
    for (const Entity& entity : entities) {
        if (!services_.paused.contains(entity.key)) watched.push_back(entity);
    }
    return watched;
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
