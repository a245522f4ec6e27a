#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/coordination/history_events.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"
#include "app/listing/row_status.hpp"
#include "core/actions/process_actions.hpp"
#include "core/judgement/bowl.hpp"
#include "core/settings/calendar.hpp"
#include "core/settings/snooze_duration.hpp"

namespace yipp {

class AppCoordinator;

// The user's commands on one app or process: quit and kill with what became of them on the
// row (and a polite quit's follow-up), ignore, snooze and bowls, each judged again at once.
// Main thread only.
class EntityCommands : public QObject {
    Q_OBJECT

public:
    using RowStatusMap = std::unordered_map<RowID, RowStatus>;

    static constexpr double politeQuitCheckDelay = 5;  // seconds

    struct Services {
        AppCoordinator& watch;
        Clock& clock;
        Timers& timers;
        std::shared_ptr<ProcessActions> actions;
        std::shared_ptr<Calendar> calendar;  // none: the local calendar
        HistoryEvents& history;
        std::shared_ptr<LogSink> log;
        uint64_t physicalMemory = 0;  // bytes
    };

    explicit EntityCommands(Services services);

    // The outcome of the user's last action per popover row.
    const RowStatusMap& rowStatus() const { return rowStatus_; }

    // The quits take copies: callers pass parts of the entity list, which a tick replaces. A
    // polite quit of an app shows `askingPolitely` at once and is handled when the desktop
    // answers.
    void quit(Entity entity, bool force);
    // Quits or kills one member process of an entity (a process sub-row).
    void quit(ProcessSample process, EntityKey entity, bool force);
    void handle(const SignalResult& result, const RowID& row, bool force,
                std::optional<int32_t> watchPID);
    void ignore(const Entity& entity);
    void setBowl(Bowl bowl, const EntityKey& key);
    void snooze(const EntityKey& key, SnoozeDuration duration);
    void alwaysIgnore(const EntityKey& key);

    // Keeps statuses only for rows that still exist: after every tick.
    void pruneRowStatus(const std::vector<Entity>& entities);

signals:
    void changed();

private:
    void setRowStatus(const RowID& row, std::optional<RowStatus> status);
    void checkPoliteQuit(const RowID& row, std::optional<int32_t> watchPID);

    Services services_;
    Logger log_;
    RowStatusMap rowStatus_;
};

}  // namespace yipp
