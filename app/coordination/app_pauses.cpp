/*
 * Passes the user's pause, resume and yield requests to the pauser and turns its later answers
 * into row lines, log entries, history and signals. Without a pauser the requests do nothing.
 * Which apps are paused is read from paused_ and not changed here; its changed signal moves a
 * single timer to the soonest end, and that timer runs resumeDue. Yield states and failure lines
 * are kept per app from the answers, and what an earlier run left paused is held for a notice
 * until dismissed.
 */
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
    // Rounded to whole seconds: 3600 gives "3600" and 89.6 gives "90", while a pause without an
    // end gives "untilResumed".
    return seconds ? std::to_string(std::llround(*seconds)) : std::string("untilResumed");
}

}  // namespace

// A missing paused is replaced by an empty set of its own, so paused_ can be dereferenced
// everywhere without a check, even where apps cannot be paused.
AppPauses::AppPauses(Clock& clock, Timers& timers, std::shared_ptr<AsyncPauser> pauser,
                     std::shared_ptr<PausedApps> paused, IoDelegation* io, HistoryEvents& history,
                     std::shared_ptr<LogSink> log)
    : clock_(clock),
      timers_(timers),
      pauser_(std::move(pauser)),
      paused_(paused ? std::move(paused) : std::make_shared<PausedApps>()),
      sharesDiskTime_(io != nullptr && io->ioDelegated()),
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
    // The action word goes into both the log and the row's line: a failed "pause" without detail
    // is logged as "pause of", the app, then "did not go through: refused". No signal is sent
    // here; callers emit one after their other updates.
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
    // Sent even when the state is the same as before, because the callers have just changed the
    // row's line and rely on this signal to show it.
    emit changed();
}

void AppPauses::pauseApp(Entity entity, std::optional<double> seconds) {
    if (!pauser_) return;
    std::optional<Date> until;
    // The end is fixed when the pause is asked for, not when it is answered: 600 seconds asked for
    // at 12:00 end at 12:10, however long the keeper takes.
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
        self->noteResume(key, outcome);
        emit self->changed();
    });
}

// Shared by single and timed resumes. It leaves changed to the caller, so a batch of due apps is
// announced once; a failed resume leaves its line but no history entry.
void AppPauses::noteResume(const EntityKey& key, const PauseOutcome& outcome) {
    setPauseLine(key, outcome, "resume");
    if (outcome.kind != PauseOutcome::Kind::done) return;
    log_.info("resumed " + describe(key));
    history_.note(HistoryEventKind::resume, key);
}

void AppPauses::resumeAllApps() {
    // The keys are copied out first, so that the loop does not walk the paused set while resumes
    // are changing it.
    std::vector<EntityKey> keys;
    for (const auto& [key, until] : paused_->all()) keys.push_back(key);
    for (const EntityKey& key : keys) resumeApp(key);
}

// What is due is the keeper's to say; only a pause with an end is worth asking about.
void AppPauses::resumeDue() {
    if (!pauser_ || !paused_->nextResume()) return;
    pauser_->resumeDue(clock_.now(), [self = QPointer(this)](std::vector<DueResume> resumed) {
        if (!self || resumed.empty()) return;
        for (const DueResume& due : resumed) self->noteResume(due.key, due.outcome);
        emit self->changed();
    });
}

void AppPauses::resumeLeftovers() {
    if (!pauser_) return;
    pauser_->resumeLeftovers([self = QPointer(this)](LeftoverResume leftovers) {
        if (self) self->noteLeftovers(std::move(leftovers));
    });
}

void AppPauses::noteLeftovers(LeftoverResume leftovers) {
    for (const std::string& note : leftovers.notes)
        log_.info("recovering what an earlier run paused: " + note);
    for (const std::string& failure : leftovers.failures)
        log_.error("resuming what an earlier run paused failed: " + failure);
    for (const EntityKey& key : leftovers.resumed)
        log_.info("resumed " + describe(key) + ", paused by an earlier run");
    // Notes and failures are already logged by now. With no app resumed or stuck there is nothing
    // to tell the user, so no notice is kept.
    if (leftovers.resumed.empty() && leftovers.stuck.empty()) return;
    leftovers_ = std::move(leftovers);
    emit changed();
}

std::optional<LeftoverNotice> AppPauses::leftoverNotice() const {
    if (!leftovers_) return std::nullopt;
    LeftoverNotice notice;
    for (const EntityKey& key : leftovers_->resumed) notice.resumed.push_back(history_.nameOf(key));
    // One the user has resumed since is no longer said to be stuck.
    for (const EntityKey& key : leftovers_->stuck) {
        if (paused_->contains(key)) notice.stuck.push_back(history_.nameOf(key));
    }
    // The notice is built anew at each call, so it can run dry without being dismissed: if its one
    // entry was a stuck app that has since been resumed, none is returned.
    if (notice.resumed.empty() && notice.stuck.empty()) return std::nullopt;
    return notice;
}

void AppPauses::dismissLeftoverNotice() {
    if (!leftovers_) return;
    leftovers_.reset();
    emit changed();
}

void AppPauses::endAppPausesNow() {
    if (pauser_) pauser_->resumeAllNow();
}

// At the soonest time the keeper gave; the keeper's report after each change moves it.
void AppPauses::scheduleResumeCheck() {
    if (resumeCheck_) timers_.cancel(*resumeCheck_);
    resumeCheck_.reset();
    const std::optional<Date> soonest = paused_->nextResume();
    if (!soonest) return;
    // An end that has already passed must not give a negative delay: 5 seconds ago becomes 0 and
    // the check runs at once, while 90 seconds ahead stays 90.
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
                       // The state comes from the answer even when the request failed, so the row
                       // shows how the app yields now and not what was asked for.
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
