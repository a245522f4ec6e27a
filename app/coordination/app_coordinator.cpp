/*
 * Runs the watch loop and turns each sample into published state. start leads through runPass and
 * startPace to the sampler, whose ticks come back to tickArrived; apply judges the snapshot in the
 * pipeline, learns from it and hands the step to publish, which settles breaches, mood and order
 * before emitting changed and published. While watching is paused, a timer repeats runPass instead
 * of a pace. Pass and pace callbacks carry the generation they began with, and each stop raises
 * loopGeneration_, so older ones drop out at the guards.
 */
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
    // Raised first, because cancelling the timer cannot reach a sampler reset that has yet to
    // answer. If a restart moves the number from 4 to 5, that answer still carries 4 and startPace
    // returns.
    ++loopGeneration_;
    if (pendingPass_) timers_.cancel(*pendingPass_);
    pendingPass_.reset();
    if (pacing_) services_.sampler->stopPace();
    pacing_ = false;
}

void AppCoordinator::runPass(uint64_t generation) {
    if (generation != loopGeneration_) return;
    if (services_.settings->isPaused(clock_.now())) {
        // CPU times from before the pause would make the next sample span the whole gap, so the
        // first pass back on duty resets the sampler before starting a pace.
        samplerNeedsReset_ = true;
        scheduleNextPass(generation);
        return;
    }
    if (!samplerNeedsReset_) {
        startPace(generation);
        return;
    }
    samplerNeedsReset_ = false;
    services_.sampler->reset([self = QPointer(this), generation] {
        if (self) self->startPace(generation);
    });
}

void AppCoordinator::startPace(uint64_t generation) {
    if (generation != loopGeneration_) return;
    pacing_ = true;
    paceInterval_ = pollInterval();
    services_.sampler->startPace(paceInterval_, [self = QPointer(this), generation](
                                                    double now, std::optional<Snapshot> snapshot,
                                                    const std::string& failure) {
        if (self) self->tickArrived(generation, now, std::move(snapshot), failure);
    });
}

void AppCoordinator::tickArrived(uint64_t generation, double now, std::optional<Snapshot> snapshot,
                                 const std::string& failure) {
    // A tick already under way still lands, as one that began before a sleep would.
    if (snapshot) {
        apply(*snapshot, now);
        emit killsSampled(snapshot->kills);
        // Comes last because the signal above still reads the kills. By now apply has swapped the
        // previous tick's entities and machine into the snapshot, and those go back.
        services_.sampler->giveBack(std::move(*snapshot));
    } else {
        log_.error("sampling failed: " + failure + "; skipping this tick");
    }
    followPace(generation);
}

// Off duty, the sampler rests and this thread waits for the duty to start again; a new poll
// interval applies from the wait after this tick.
void AppCoordinator::followPace(uint64_t generation) {
    // A late tick may belong to a stopped loop, and handlers run during apply may have restarted
    // it; neither may steer the newer pace.
    if (generation != loopGeneration_) return;
    if (services_.settings->isPaused(clock_.now())) {
        startLoop();
        return;
    }
    const double interval = pollInterval();
    if (interval == paceInterval_) return;
    paceInterval_ = interval;
    services_.sampler->changePace(interval);
}

void AppCoordinator::scheduleNextPass(uint64_t generation) {
    if (generation != loopGeneration_) return;
    const double interval = pollInterval();
    pendingPass_ = timers_.schedule(interval, interval / 10, [self = QPointer(this), generation] {
        if (!self) return;
        // The timer has fired, so its id is spent. It is cleared before runPass, which may store
        // the id of the next wait; clearing it afterwards would leave stopLoop nothing to cancel.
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
    // With no previous tick, learnUsual records nothing at the first tick after waking and just
    // sets the mark, so time asleep is not learned as use.
    lastTickUptime_.reset();
    stopLoop();
    // Restarting from the answer keeps CPU times from before the sleep out of the first sample.
    // startLoop takes a new generation itself, so a second wake replaces the first.
    services_.sampler->reset([self = QPointer(this)] {
        if (self) self->startLoop();
    });
}

WatchPipeline::MutedPredicate AppCoordinator::mutedAt(Date date) const {
    return [settings = services_.settings, date](const EntityKey& key) {
        return settings->isMuted(key, date);
    };
}

// The snapshot leaves with the entities and machine of the tick before, to be handed back.
void AppCoordinator::apply(Snapshot& snapshot, double now) {
    const Date date = clock_.now();
    SettingsStore& settings = *services_.settings;
    settings.pruneExpired(date);
    const bool paused = settings.isPaused(date);
    emit aboutToJudge();
    // A paused app is still listed, but neither judged nor learned from: its zeros are not use.
    const std::vector<Entity>& watched = judged(snapshot.entities);
    std::swap(machine_, snapshot.machine);
    const WatchPipeline::Step step = pipeline_.step(
        watched, machine_, settings.limits(), settings.bowls(), usual_, mutedAt(date), paused, now);
    learnUsual(watched, now, date);
    // With no app paused, watched refers to snapshot.entities itself, so judging and learning must
    // come before this swap; afterwards it would name the previous tick's list.
    entities_.swap(snapshot.entities);
    emit ticked(entities_);
    services_.history.record(entities_, machine_, step.strain, date);
    publish(step, date, true);
}

void AppCoordinator::learnUsual(const std::vector<Entity>& entities, double now, Date date) {
    // Learning needs two ticks to measure between. At a 5-second pace, ticks at uptime 100 and 105
    // pass on 5 elapsed seconds, along with 15 for three intervals.
    if (lastTickUptime_ && !services_.settings->isPaused(date)) {
        usual_.record(entities, now - *lastTickUptime_, 3 * pollInterval(), date);
        if (now - lastUsualSave_ >= usualSaveInterval) saveUsual();
    }
    lastTickUptime_ = now;
}

void AppCoordinator::publish(const WatchPipeline::Step& step, Date date, bool fromTick) {
    breaches_ = step.breaches;
    strain_ = step.strain;

    const MoodEngine& engine = pipeline_.engine();
    activeBreaches_.clear();
    KeySet alerting;
    for (const Breach& breach : step.breaches) {
        if (!services_.settings->isMuted(breach.key.entity, date) &&
            !engine.isIgnored(breach.key)) {
            activeBreaches_.push_back(breach);
        }
        // Tested apart from the condition above: an alert still open in the engine keeps its
        // entity alerting even when the breach is muted or ignored.
        if (engine.openAlertIDs().contains(breach.id)) alerting.insert(breach.key.entity);
    }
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
    // With the panel closed, a tick shows only the dog; its state above is current all the same,
    // so a panel that opens finds all of it.
    const DogFace shown = face();
    // The comparison is with the last published face, not the last tick's. That face is empty at
    // first, so the first publication gets through, and a call from reevaluate passes whatever the
    // panel shows.
    if (fromTick && !panelShown() && publishedFace_ == shown) return;
    publishedFace_ = shown;
    emit changed();
    emit published();
}

void AppCoordinator::resort() {
    breachByEntity_ = popover_order::strongestBreaches(activeBreaches_);
    sortedStale_ = true;
}

const std::vector<Entity>& AppCoordinator::sortedEntities() const {
    if (sortedStale_) {
        sortedEntities_ =
            popover_order::sorted(entities_, alertingKeys_, breachByEntity_, sortResource_);
        sortedStale_ = false;
    }
    return sortedEntities_;
}

AppCoordinator::DogFace AppCoordinator::face() const {
    const auto headline = headlineEntity();
    return DogFace{mood_, headline ? std::optional(headline->first.key) : std::nullopt,
                   popoverMode_};
}

void AppCoordinator::updateMood(DogMood mood) {
    if (assign(mood_, mood)) emit moodChanged();
}

void AppCoordinator::saveUsual() {
    // Stamped before the result is known, so a failed periodic save is tried again after another
    // 300 seconds and not at every tick.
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
    goOffDuty();
}

void AppCoordinator::goOffDutyUntilReturned() {
    services_.settings->setPausedUntil(Date::distantFuture());
    goOffDuty();
}

// The sampler rests at once; the loop waits here for the duty to start again.
void AppCoordinator::goOffDuty() {
    if (pacing_) startLoop();
    reevaluate();
}

// Leaves the loop alone: a waiting pass finds the pause over when its timer fires and resumes the
// pace from there. Meanwhile reevaluate publishes the new state without a sample.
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
    // The engine is told first because the mood below is read from it, and the alerting keys are
    // cleared before resort because sorting uses them.
    pipeline_.engine().alertDismissed();
    alertingKeys_.clear();
    emit alertingKeysChanged();
    resort();
    popoverMode_ = PopoverMode::list;
    updateMood(pipeline_.engine().mood());
    emit changed();
}

// Works from the breaches last published. The pipeline is told at once, but breaches_ and the
// lists derived from it stay until reevaluate or a tick publishes.
void AppCoordinator::endBreachesOf(const EntityKey& key) {
    for (const Breach& breach : breaches_) {
        if (breach.key.entity == key) pipeline_.endBreach(breach.key);
    }
}

void AppCoordinator::forgetUsual() {
    usual_.forgetAll();
    saveUsual();
}

// Returns either its argument or the member watched_, so the result must not be kept past the next
// call. With no app paused, nothing is copied.
const std::vector<Entity>& AppCoordinator::judged(const std::vector<Entity>& entities) {
    if (!services_.paused.any()) return entities;
    watched_.clear();
    for (const Entity& entity : entities) {
        if (!services_.paused.contains(entity.key)) watched_.push_back(entity);
    }
    return watched_;
}

std::optional<std::pair<Entity, Breach>> AppCoordinator::headlineEntity() const {
    // Only an entity with a breach can head the list, so only those are sorted for it.
    std::vector<Entity> candidates;
    if (!breachByEntity_.empty()) {
        for (const Entity& entity : entities_) {
            if (breachByEntity_.contains(entity.key)) candidates.push_back(entity);
        }
    }
    return popover_order::headline(
        popover_order::sorted(candidates, alertingKeys_, breachByEntity_, sortResource_),
        alertingKeys_, breachByEntity_, mood_);
}

std::optional<Breach> AppCoordinator::breach(const EntityKey& key) const {
    const auto found = breachByEntity_.find(key);
    if (found == breachByEntity_.end()) return std::nullopt;
    return found->second;
}

}  // namespace yipp
