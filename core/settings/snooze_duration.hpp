#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/common/date.hpp"
#include "core/settings/calendar.hpp"

namespace yipp {

// How long a snooze lasts; stored as its case name.
enum class SnoozeDuration { fifteenMinutes, oneHour, untilTomorrow };

inline constexpr std::array<SnoozeDuration, 3> allSnoozeDurations{
    SnoozeDuration::fifteenMinutes, SnoozeDuration::oneHour, SnoozeDuration::untilTomorrow};

std::string_view toString(SnoozeDuration duration);
std::optional<SnoozeDuration> snoozeDurationFromString(std::string_view text);
// "for 15 minutes", "for 1 hour", "until tomorrow".
std::string_view displayName(SnoozeDuration duration);

// When a snooze started at `from` ends: 15 minutes or an hour later, or the next 06:00 in the
// calendar (a day later when the calendar finds none).
Date until(SnoozeDuration duration, Date from, const Calendar& calendar);

}  // namespace yipp
