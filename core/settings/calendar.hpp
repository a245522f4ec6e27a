#pragma once

#include <optional>

#include "core/common/date.hpp"

namespace yipp {

// The user's calendar, as far as the settings need it.
class Calendar {
public:
    virtual ~Calendar() = default;

    // The first date strictly after `after` at the given local time of day. A time that a
    // daylight-saving jump skips gives the first existing time after it; a time that occurs
    // twice gives its first occurrence. None when no such date can be found.
    virtual std::optional<Date> nextDate(Date after, int hour, int minute, int second) const = 0;
};

// The calendar of the process's local time zone (TZ, else the system's).
class LocalCalendar : public Calendar {
public:
    std::optional<Date> nextDate(Date after, int hour, int minute, int second) const override;
};

}  // namespace yipp
