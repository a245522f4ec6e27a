/*
 * Gives each snooze length a stored word, a phrase for display and the moment it ends. The stored
 * words are the only ones read back, through snoozeDurationFromString, so a phrase can be reworded
 * without touching saved values, while a changed stored word would no longer be recognised.
 */
#include "core/settings/snooze_duration.hpp"

#include "core/common/enum_names.hpp"

namespace yipp {

namespace {

constexpr int morningHour = 6;
constexpr double secondsPerDay = 86400;

constexpr auto storedNames =
    enumNames<SnoozeDuration>({{SnoozeDuration::fifteenMinutes, "fifteenMinutes"},
                               {SnoozeDuration::oneHour, "oneHour"},
                               {SnoozeDuration::untilTomorrow, "untilTomorrow"}});

constexpr auto displayNames =
    enumNames<SnoozeDuration>({{SnoozeDuration::fifteenMinutes, "for 15 minutes"},
                               {SnoozeDuration::oneHour, "for 1 hour"},
                               {SnoozeDuration::untilTomorrow, "until tomorrow"}});

}  // namespace

std::string_view toString(SnoozeDuration duration) {
    return storedNames.toString(duration);
}

std::optional<SnoozeDuration> snoozeDurationFromString(std::string_view text) {
    return storedNames.fromString(text);
}

std::string_view displayName(SnoozeDuration duration) {
    return displayNames.toString(duration);
}

Date until(SnoozeDuration duration, Date from, const Calendar& calendar) {
    switch (duration) {
        case SnoozeDuration::fifteenMinutes:
            return from.adding(900);
        case SnoozeDuration::oneHour:
            return from.adding(3600);
        case SnoozeDuration::untilTomorrow:
            // A snooze begun at 23:00 ends at 06:00, seven hours on, unless the clocks change in
            // between.
            return calendar.nextDate(from, morningHour, 0, 0).value_or(from.adding(secondsPerDay));
    }
    // Reached only by a value outside the enum.
    return from.adding(900);
}

}  // namespace yipp
