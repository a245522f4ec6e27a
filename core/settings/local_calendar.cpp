#include <time.h>

#include <algorithm>
#include <cmath>

#include "core/settings/calendar.hpp"

namespace yipp {

namespace {

// Probing step when looking for an offset change; zones never change twice within it.
constexpr time_t probeStep = 15 * 60;
// UTC offsets lie within −12 h and +14 h, so a local time occurs within this much of itself.
constexpr time_t widestOffset = 15 * 3600;
// Dates beyond this many seconds from the epoch are not calendar questions.
constexpr double farthestSeconds = 1e13;

std::optional<long> utcOffset(time_t instant) {
    tm parts{};
    if (localtime_r(&instant, &parts) == nullptr) return std::nullopt;
    return parts.tm_gmtoff;
}

// The first instant after `start` (up to `end`) whose offset differs from `offset`.
std::optional<time_t> nextOffsetChange(time_t start, long offset, time_t end) {
    time_t unchanged = start;
    for (time_t probe = start + probeStep;; probe += probeStep) {
        probe = std::min(probe, end);
        if (utcOffset(probe) != offset) break;
        if (probe == end) return std::nullopt;
        unchanged = probe;
    }
    time_t changed = std::min(unchanged + probeStep, end);
    while (changed - unchanged > 1) {
        const time_t middle = unchanged + (changed - unchanged) / 2;
        (utcOffset(middle) == offset ? unchanged : changed) = middle;
    }
    return changed;
}

// The first instant whose local time (as seconds on a UTC calendar) reaches `wall`: the wall
// time itself, its first occurrence when repeated, or the end of the gap that skips it.
std::optional<time_t> firstInstantReaching(time_t wall) {
    time_t segmentStart = wall - widestOffset;
    const time_t end = wall + widestOffset;
    while (segmentStart < end) {
        const std::optional<long> offset = utcOffset(segmentStart);
        if (!offset) return std::nullopt;
        const time_t segmentEnd = nextOffsetChange(segmentStart, *offset, end).value_or(end);
        // Within a segment of one offset the local time rises with the instant.
        if (segmentEnd - 1 + *offset >= wall) return std::max(segmentStart, wall - *offset);
        segmentStart = segmentEnd;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Date> LocalCalendar::nextDate(Date after, int hour, int minute, int second) const {
    const double afterUnix = after.unixSeconds();
    if (!std::isfinite(afterUnix) || std::fabs(afterUnix) > farthestSeconds) return std::nullopt;
    tzset();  // follow a change of the user's time zone
    const time_t start = static_cast<time_t>(std::floor(afterUnix));
    tm day{};
    if (localtime_r(&start, &day) == nullptr) return std::nullopt;
    // Today's time may still be ahead; otherwise tomorrow's, or the day after a skipped day.
    for (int dayOffset = 0; dayOffset < 3; ++dayOffset) {
        tm wanted{};
        wanted.tm_year = day.tm_year;
        wanted.tm_mon = day.tm_mon;
        wanted.tm_mday = day.tm_mday + dayOffset;
        wanted.tm_hour = hour;
        wanted.tm_min = minute;
        wanted.tm_sec = second;
        const std::optional<time_t> instant = firstInstantReaching(timegm(&wanted));
        if (instant && static_cast<double>(*instant) > afterUnix) {
            return Date::fromUnix(static_cast<double>(*instant));
        }
    }
    return std::nullopt;
}

}  // namespace yipp
