#include "core/settings/snooze_duration.hpp"

namespace yipp {

namespace {

constexpr int morningHour = 6;
constexpr double secondsPerDay = 86400;

}  // namespace

std::string_view toString(SnoozeDuration duration) {
    switch (duration) {
        case SnoozeDuration::fifteenMinutes:
            return "fifteenMinutes";
        case SnoozeDuration::oneHour:
            return "oneHour";
        case SnoozeDuration::untilTomorrow:
            return "untilTomorrow";
    }
    return "fifteenMinutes";
}

std::optional<SnoozeDuration> snoozeDurationFromString(std::string_view text) {
    for (SnoozeDuration duration : allSnoozeDurations) {
        if (toString(duration) == text) return duration;
    }
    return std::nullopt;
}

std::string_view displayName(SnoozeDuration duration) {
    switch (duration) {
        case SnoozeDuration::fifteenMinutes:
            return "for 15 minutes";
        case SnoozeDuration::oneHour:
            return "for 1 hour";
        case SnoozeDuration::untilTomorrow:
            return "until tomorrow";
    }
    return "for 15 minutes";
}

Date until(SnoozeDuration duration, Date from, const Calendar& calendar) {
    switch (duration) {
        case SnoozeDuration::fifteenMinutes:
            return from.adding(900);
        case SnoozeDuration::oneHour:
            return from.adding(3600);
        case SnoozeDuration::untilTomorrow:
            return calendar.nextDate(from, morningHour, 0, 0).value_or(from.adding(secondsPerDay));
    }
    return from.adding(900);
}

}  // namespace yipp
