#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/coordination/async_pauser.hpp"
#include "app/coordination/history_events.hpp"
#include "app/coordination/paused_apps.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"

namespace yipp {

// What a start found paused by an earlier run, as the panel's notice line tells it until the
// user dismisses it: the apps' names as last seen.
struct LeftoverNotice {
    std::vector<std::string> resumed;
    std::vector<std::string> stuck;  // still paused: the user resumes them from their rows

    friend bool operator==(const LeftoverNotice&, const LeftoverNotice&) = default;
};

// The user's pauses and yields of apps: asks the pause keeper through the pauser's thread, has
// it resume what it finds due when its soonest time comes, and keeps the line a pause that did
// not go through left on the app's row. Main thread only.
class AppPauses : public QObject {
    Q_OBJECT

public:
    // `pauser` none: apps cannot be paused here. `paused`: what the pauser's keeper reports.
    // `io`, asked once here (none: never): whether yielding shares disk time too.
    // What went through goes on the history.
    AppPauses(Clock& clock, Timers& timers, std::shared_ptr<AsyncPauser> pauser,
              std::shared_ptr<PausedApps> paused, IoDelegation* io, HistoryEvents& history,
              std::shared_ptr<LogSink> log);

    bool canPauseApps() const { return pauser_ != nullptr; }
    // Letting others go first lowers the app's I/O weight as well as its CPU weight.
    bool sharesDiskTime() const { return sharesDiskTime_; }
    const PausedApps& paused() const { return *paused_; }
    YieldState yieldState(const EntityKey& key) const;
    // The line a pause, resume or yield that did not go through left on an app's row.
    std::optional<std::string> pauseLine(const EntityKey& key) const;

    // Holds an app still for `seconds`, or until resumed (none); it is not judged meanwhile.
    void pauseApp(Entity entity, std::optional<double> seconds);
    void resumeApp(const EntityKey& key);
    void resumeAllApps();
    // Has the keeper resume the apps whose time is up.
    void resumeDue();
    void letOthersGoFirst(Entity entity);
    void stopLettingOthersGoFirst(const EntityKey& key);
    // What a crash or a power cut left frozen runs again: at start, before anything else.
    void resumeLeftovers();
    // What that start resumed, or could not and is still paused; none once dismissed or when
    // there is nothing to say.
    std::optional<LeftoverNotice> leftoverNotice() const;
    void dismissLeftoverNotice();
    // Thaws every paused app and waits for it: as the program ends.
    void endAppPausesNow();

signals:
    // Something a row shows changed.
    void changed();
    // The keeper answered a pause: `held` when the app is now paused (its breaches end).
    void pauseAnswered(const EntityKey& key, bool held);

private:
    void setPauseLine(const EntityKey& key, const PauseOutcome& outcome, const std::string& action);
    void setYieldState(const EntityKey& key, YieldState state);
    void noteResume(const EntityKey& key, const PauseOutcome& outcome);
    void noteLeftovers(LeftoverResume leftovers);
    void scheduleResumeCheck();

    Clock& clock_;
    Timers& timers_;
    std::shared_ptr<AsyncPauser> pauser_;
    std::shared_ptr<PausedApps> paused_;
    bool sharesDiskTime_;
    HistoryEvents& history_;
    Logger log_;
    std::unordered_map<EntityKey, YieldState> yielding_;
    std::unordered_map<EntityKey, std::string> pauseLines_;
    std::optional<TimerID> resumeCheck_;
    std::optional<LeftoverResume> leftovers_;  // for the notice, until dismissed
};

}  // namespace yipp
