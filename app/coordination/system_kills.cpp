/*
 * Brings three sources of kills to one list, log and history. A tick's counters go straight to
 * note(), while a unit's end and a killer's announcement are checked for echoes and matched
 * against lastSeen_ for a name. That list is held by reference, so a victim is named only while
 * its entity is still in it. Each path that is not an echo ends in note().
 */
#include "app/coordination/system_kills.hpp"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/coordination/entity_description.hpp"
#include "app/desktop/time/clock_text.hpp"
#include "app/text/kill_texts.hpp"

namespace yipp {

namespace {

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
    // A name of 15 bytes may have been cut, so a matching start is enough: "chrome_crashpad"
    // agrees with a path ending in chrome_crashpad_handler. A longer announced name must match in
    // full.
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

// The clock, the history and lastSeen are kept as references and must outlive this object. A null
// calendar becomes a LocalCalendar, since note() dereferences it.
SystemKills::SystemKills(Clock& clock, std::shared_ptr<Calendar> calendar, HistoryEvents& history,
                         std::shared_ptr<LogSink> log, const std::vector<Entity>& lastSeen)
    : clock_(clock),
      calendar_(calendar ? std::move(calendar) : std::make_shared<LocalCalendar>()),
      history_(history),
      log_(std::move(log), "coordinator"),
      lastSeen_(lastSeen) {}

void SystemKills::noteKills(const std::vector<KillReport>& kills) {
    note(kills, clock_.now());
}

// An empty batch still prunes, so it can emit changed(), but it never emits systemStopped(). A
// batch of several kills emits each signal at most once.
void SystemKills::note(const std::vector<KillReport>& kills, Date date) {
    bool listChanged = stopped_.prune(date, *calendar_);
    if (!kills.empty()) {
        for (const KillReport& kill : kills) {
            log_.info("system stopped " + describe(kill));
            history_.add(HistoryEvent{date, HistoryEventKind::systemKill, kill.entity,
                                      kill.displayName, std::nullopt, causeName(kill.cause)});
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

void SystemKills::noteUnitKill(const std::string& unit, const std::optional<std::string>& appID) {
    const Date date = clock_.now();
    KillReport report;
    report.cause = KillCause::oomd;
    report.unit = unit;
    if (appID) {
        // The first entity with a member of that app gives the name and its whole memory; without
        // a match the report keeps only the unit.
        for (const Entity& entity : lastSeen_) {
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
        // Entries run newest first, so the first one older than the window ends the search.
        if (date.secondsSince(entry.at) > unitKillEchoWindow) break;
        // The slash in the suffix keeps whole names apart: for "a.scope", "/user.slice/a.scope"
        // matches and "/user.slice/ba.scope" does not. The entity is compared too, which also
        // covers entries without a unit.
        const bool sameUnit = entry.report.unit &&
                              (*entry.report.unit == unit || entry.report.unit->ends_with(suffix));
        if (sameUnit || (report.entity && entry.report.entity == report.entity)) return;
    }
    note({report}, date);
}

void SystemKills::noteAnnouncedKill(const AnnouncedKill& kill) {
    const Date date = clock_.now();
    std::erase_if(announcedKills_, [&](const auto& heard) {
        return date.secondsSince(heard.second) > announcedKillEchoWindow;
    });
    const bool echo = std::any_of(announcedKills_.begin(), announcedKills_.end(),
                                  [&](const auto& heard) { return heard.first == kill.pid; });
    if (echo) return;
    // Only the first hearing is stored, so repeats do not stretch the window: a pid heard at 0 s
    // is an echo at 60 s and a new kill at 61 s.
    announcedKills_.emplace_back(kill.pid, date);

    KillReport report;
    report.cause = KillCause::earlyoom;
    for (const Entity& entity : lastSeen_) {
        for (const ProcessSample& member : entity.members) {
            // The pid alone is not enough, as it may have passed to another process since the
            // tick. The memory reported is this process's own, not the entity's.
            if (member.process.pid() != kill.pid || !namesAgree(member.process, kill.name))
                continue;
            report.entity = entity.key;
            report.displayName = entity.displayName;
            report.memoryBytes = member.memoryBytes();
        }
    }
    note({report}, date);
}

void SystemKills::dismissStoppedNotice() {
    if (stopped_.dismissNotice()) emit changed();
}

}  // namespace yipp
