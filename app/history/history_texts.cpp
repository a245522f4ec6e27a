/*
 * Turns history records into the English texts that the chart's hovers and marks show. event()
 * picks a sentence by the event's kind and passes the free-form detail string to a small helper
 * where it needs translating; usage() and machine() put numbers through Formatting so that units
 * match the resource. Nothing here keeps state.
 */
#include "app/history/history_texts.hpp"

#include <QDateTime>
#include <charconv>
#include <cmath>

#include "app/desktop/time/clock_text.hpp"
#include "app/text/formatting.hpp"
#include "core/judgement/bowl.hpp"

namespace yipp {

namespace {

QString name(const HistoryEvent& event) {
    return event.displayName.empty() ? QStringLiteral("something")
                                     : QString::fromStdString(event.displayName);
}

QString snoozeLength(const std::string& detail) {
    if (detail == "fifteenMinutes") return QStringLiteral("15 minutes");
    if (detail == "oneHour") return QStringLiteral("1 hour");
    if (detail == "untilTomorrow") return QStringLiteral("until tomorrow");
    // A detail that is not one of the known words is shown as it was stored.
    return QString::fromStdString(detail);
}

QString resourceName(std::optional<Resource> resource) {
    // An event without a resource reads as CPU.
    switch (resource.value_or(Resource::cpu)) {
        case Resource::cpu:
            return QStringLiteral("CPU");
        case Resource::memory:
            return QStringLiteral("memory");
        case Resource::disk:
            return QStringLiteral("disk");
    }
    return QStringLiteral("CPU");
}

QString barkText(const HistoryEvent& event) {
    QString what = resourceName(event.resource);
    if (event.detail == "runaway") what += QStringLiteral(", a runaway process");
    return QStringLiteral("Barked at %1 (%2)").arg(name(event), what);
}

// A pause's detail is its length in seconds, or "untilResumed".
QString pauseLength(const std::string& detail) {
    double seconds = 0;
    const auto [end, error] =
        std::from_chars(detail.data(), detail.data() + detail.size(), seconds);
    // The whole string has to be a number: "300" is a length, while "untilResumed", an empty
    // string or "300x", which leaves a character unread, reads as until resumed.
    if (error != std::errc() || end != detail.data() + detail.size()) {
        return QStringLiteral("until resumed");
    }
    return QStringLiteral("for %1").arg(QString::fromStdString(Formatting::duration(seconds)));
}

QString bowlName(const std::string& detail) {
    const auto bowl = bowlFromString(detail);
    return bowl ? QString::fromStdString(displayName(*bowl)) : QString::fromStdString(detail);
}

}  // namespace

QString HistoryTexts::time(Date date, const QLocale& locale, bool withDay) {
    // Rounded to the nearest millisecond, since a plain cast would cut a value such as 999.9999
    // down to 999.
    const auto millis = static_cast<qint64>(std::llround(date.unixSeconds() * 1000));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis);
    const QString clock = ClockText::shortTime(local.time(), locale);
    if (!withDay) return clock;
    return locale.toString(local.date(), QStringLiteral("ddd")) + QLatin1Char(' ') + clock;
}

QString HistoryTexts::event(const HistoryEvent& event) {
    const QString who = name(event);
    switch (event.kind) {
        case HistoryEventKind::bark:
            return barkText(event);
        case HistoryEventKind::snooze:
            return QStringLiteral("Snoozed %1 (%2)").arg(who, snoozeLength(event.detail));
        case HistoryEventKind::ignore:
            return QStringLiteral("Ignored %1 (%2)").arg(who, QString::fromStdString(event.detail));
        case HistoryEventKind::quit:
            return QStringLiteral("Asked %1 to quit").arg(who);
        case HistoryEventKind::kill:
            return QStringLiteral("Killed %1").arg(who);
        case HistoryEventKind::systemKill:
            return QStringLiteral("The system stopped %1 to free memory (%2)")
                .arg(who, QString::fromStdString(event.detail));
        case HistoryEventKind::sleep:
            return QStringLiteral("The computer went to sleep");
        case HistoryEventKind::wake:
            return QStringLiteral("The computer woke up");
        case HistoryEventKind::pause:
            // pauseLength() brings its own "for" or "until", so the pattern adds only a space.
            return QStringLiteral("Paused %1 %2").arg(who, pauseLength(event.detail));
        case HistoryEventKind::resume:
            return QStringLiteral("Resumed %1").arg(who);
        case HistoryEventKind::bowl:
            return QStringLiteral("Gave %1 the %2 bowl").arg(who, bowlName(event.detail));
        case HistoryEventKind::yield:
            // Only the exact detail "off" means the end of yielding; any other, an empty one
            // included, reads as its start.
            return event.detail == "off"
                       ? QStringLiteral("%1 no longer lets others go first").arg(who)
                       : QStringLiteral("%1 lets others go first").arg(who);
    }
    return {};
}

QString HistoryTexts::usage(const HistoryUsage& usage, Resource resource) {
    const bool cpu = resource == Resource::cpu;
    double mean = 0;
    double peak = 0;
    switch (resource) {
        case Resource::cpu:
            mean = usage.meanCpuPercent;
            peak = usage.peakCpuPercent;
            break;
        case Resource::memory:
            mean = static_cast<double>(usage.meanMemoryBytes);
            peak = static_cast<double>(usage.peakMemoryBytes);
            break;
        case Resource::disk:
            mean = usage.meanDiskBytesPerSecond;
            peak = usage.peakDiskBytesPerSecond;
            break;
    }
    // All four texts go in with one arg() call, which replaces the places in a single pass.
    // Chained calls would also replace a "%2" that happened to be part of the display name. Only
    // CPU gets a word after the mean, as a bare percentage does not say what it measures.
    return QStringLiteral("%1: %2%3, peak %4")
        .arg(QString::fromStdString(usage.displayName),
             QString::fromStdString(Formatting::value(mean, resource)),
             cpu ? QStringLiteral(" CPU") : QString(),
             QString::fromStdString(Formatting::value(peak, resource)));
}

QString HistoryTexts::machine(const HistoryMinute& minute, Resource resource) {
    if (resource == Resource::disk) {
        return QStringLiteral("All disks: %1")
            .arg(QString::fromStdString(Formatting::value(minute.diskBytesPerSecond, resource)));
    }
    // Any resource but disk gets this line. The fraction is rounded to a whole percent, so 0.426
    // reads as 43% busy.
    return QStringLiteral("All CPUs: %1% busy").arg(std::lround(minute.cpuBusy * 100));
}

QString HistoryTexts::coreHours(double hours) {
    // Small amounts keep two decimals, larger ones one: 9.5 reads 9.50 and 12.34 reads 12.3.
    return QString::number(hours, 'f', hours < 10 ? 2 : 1);
}

}  // namespace yipp
