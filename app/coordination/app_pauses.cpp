#include "app/coordination/app_pauses.hpp"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "app/coordination/entity_description.hpp"
#include "app/text/pause_texts.hpp"

namespace yipp {

namespace {

// How long a pause was chosen for, as the history keeps it.
std::string pauseDetail(std::optional<double> seconds) {
    return seconds ? std::to_string(std::llround(*seconds)) : std::string("untilResumed");
}

}  // namespace

AppPauses::AppPauses(Clock& clock, Timers& timers, std::shared_ptr<AsyncPauser> pauser,
                     std::shared_ptr<PausedApps> paused, HistoryEvents& history,
                     std::shared_ptr<LogSink> log)
    : clock_(clock),
      timers_(timers),
      pauser_(std::move(pauser)),
      paused_(paused ? std::move(paused) : std::make_shared<PausedApps>()),
      history_(history),
      log_(std::move(log), "coordinator") {
    connect(paused_.get(), &PausedApps::changed, this, [this] {
        scheduleResumeCheck();
        emit changed();
    });
}

YieldState AppPauses::yieldState(const EntityKey& key) const {
    const auto found = yielding_.find(key);
    return found == yielding_.end() ? YieldState::none : found->second;
}

std::optional<std::string> AppPauses::pauseLine(const EntityKey& key) const {
    const auto found = pauseLines_.find(key);
    if (found == pauseLines_.end()) return std::nullopt;
    return found->second;
}

void AppPauses::setPauseLine(const EntityKey& key, const PauseOutcome& outcome,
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

void AppPauses::setYieldState(const EntityKey& key, YieldState state) {
    if (state == YieldState::none) {
        yielding_.erase(key);
    } else {
        yielding_[key] = state;
    }
    emit changed();
}

void AppPauses::pauseApp(Entity entity, std::optional<double> seconds) {
    if (!pauser_) return;
    std::optional<Date> until;
    if (seconds) until = clock_.now().adding(*seconds);
    const EntityKey key = entity.key;
    pauser_->pause(std::move(entity), until,
                   [self = QPointer(this), key, seconds](PauseOutcome outcome) {
                       if (!self) return;
                       self->setPauseLine(key, outcome, "pause");
                       const bool held = outcome.kind == PauseOutcome::Kind::done;
                       if (held) {
                           self->log_.info("paused " + describe(key));
                           self->history_.note(HistoryEventKind::pause, key, pauseDetail(seconds));
                       }
                       emit self->pauseAnswered(key, held);
                   });
}

void AppPauses::resumeApp(const EntityKey& key) {
    if (!pauser_) return;
    pauser_->resume(key, [self = QPointer(this), key](PauseOutcome outcome) {
        if (!self) return;
        self->setPauseLine(key, outcome, "resume");
        if (outcome.kind == PauseOutcome::Kind::done) {
            self->log_.info("resumed " + describe(key));
            self->history_.note(HistoryEventKind::resume, key);
        }
        emit self->changed();
    });
}

void AppPauses::resumeAllApps() {
    std::vector<EntityKey> keys;
    for (const auto& [key, until] : paused_->all()) keys.push_back(key);
    for (const EntityKey& key : keys) resumeApp(key);
}

void AppPauses::resumeDue() {
    const Date now = clock_.now();
    std::vector<EntityKey> due;
    for (const auto& [key, until] : paused_->all()) {
        if (until && *until <= now) due.push_back(key);
    }
    for (const EntityKey& key : due) resumeApp(key);
}

void AppPauses::resumeLeftovers() {
    if (!pauser_) return;
    pauser_->resumeLeftovers([self = QPointer(this)](std::vector<std::string> failures) {
        if (!self) return;
        for (const std::string& failure : failures)
            self->log_.error("resuming what an earlier run paused failed: " + failure);
    });
}

void AppPauses::endAppPausesNow() {
    if (pauser_) pauser_->resumeAllNow();
}

// At the soonest time the keeper gave; the keeper's report after each change moves it.
void AppPauses::scheduleResumeCheck() {
    if (resumeCheck_) timers_.cancel(*resumeCheck_);
    resumeCheck_.reset();
    std::optional<Date> soonest;
    for (const auto& [key, until] : paused_->all()) {
        if (until && (!soonest || *until < *soonest)) soonest = until;
    }
    if (!soonest) return;
    const double delay = std::max(0.0, soonest->secondsSince(clock_.now()));
    resumeCheck_ = timers_.schedule(delay, 0, [self = QPointer(this)] {
        if (!self) return;
        self->resumeCheck_.reset();
        self->resumeDue();
    });
}

void AppPauses::letOthersGoFirst(Entity entity) {
    if (!pauser_) return;
    const EntityKey key = entity.key;
    pauser_->yield(std::move(entity),
                   [self = QPointer(this), key](PauseOutcome outcome, YieldState state) {
                       if (!self) return;
                       self->setPauseLine(key, outcome, "calm");
                       if (outcome.kind == PauseOutcome::Kind::done)
                           self->history_.note(HistoryEventKind::yield, key, "on");
                       self->setYieldState(key, state);
                   });
}

void AppPauses::stopLettingOthersGoFirst(const EntityKey& key) {
    if (!pauser_) return;
    pauser_->stopYielding(key,
                          [self = QPointer(this), key](PauseOutcome outcome, YieldState state) {
                              if (!self) return;
                              self->setPauseLine(key, outcome, "undo the calm of");
                              if (outcome.kind == PauseOutcome::Kind::done)
                                  self->history_.note(HistoryEventKind::yield, key, "off");
                              self->setYieldState(key, state);
                          });
}

}  // namespace yipp
