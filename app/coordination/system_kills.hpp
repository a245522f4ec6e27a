#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/coordination/history_events.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"
#include "core/kills/stopped_list.hpp"
#include "core/settings/calendar.hpp"

namespace yipp {

// What the system killed to free memory: the kills the sampler counted, the units the service
// manager ended and earlyoom's notices, each heard once, kept as the day's list and the notice
// line, logged and put on the history. Main thread only.
class SystemKills : public QObject {
    Q_OBJECT

public:
    // A unit's kill heard this soon after the same kill was counted is that kill again.
    static constexpr double unitKillEchoWindow = 30;  // seconds
    // A process's kill announced again this soon is the same kill (a relay heard twice).
    static constexpr double announcedKillEchoWindow = 60;  // seconds

    // `lastSeen`: the entities of the last tick, which name the victims.
    SystemKills(Clock& clock, std::shared_ptr<Calendar> calendar, HistoryEvents& history,
                std::shared_ptr<LogSink> log, const std::vector<Entity>& lastSeen);

    // The day's kills, newest first, and the one the notice line shows.
    const std::vector<StoppedEntry>& recentlyStopped() const { return stopped_.entries(); }
    const std::optional<StoppedEntry>& stoppedNotice() const { return stopped_.notice(); }
    void dismissStoppedNotice();

    // What a tick's counters found (often nothing: the day's list is pruned then too).
    void noteKills(const std::vector<KillReport>& kills);
    // The user's service manager reports that a unit ended for memory (systemd-oomd's kill).
    // It is named by the entity whose processes ran in it (`appID`, the app the unit ran), as
    // last seen.
    void noteUnitKill(const std::string& unit, const std::optional<std::string>& appID);
    // A user-space killer (earlyoom) announces that it killed a process. The entity that
    // process belonged to at the last tick is named when the names agree; else something was
    // stopped, as announced.
    void noteAnnouncedKill(const AnnouncedKill& kill);

signals:
    // The day's list or the notice changed.
    void changed();
    // New kills: the dog barks once, and where there is no tray a desktop notification may
    // carry `notice` ("The system stopped Firefox at 14:02 to free memory").
    void systemStopped(const QString& notice);

private:
    void note(const std::vector<KillReport>& kills, Date date);

    Clock& clock_;
    std::shared_ptr<Calendar> calendar_;
    HistoryEvents& history_;
    Logger log_;
    const std::vector<Entity>& lastSeen_;
    StoppedList stopped_;
    std::vector<std::pair<int32_t, Date>> announcedKills_;  // pids heard, for echoes
};

}  // namespace yipp
