#pragma once

#include <compare>

namespace yipp {

// A wall-clock instant: seconds since 2001-01-01 00:00:00 UTC, the form stored in JSON.
struct Date {
    double secondsSinceReference = 0;  // seconds

    // Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
    static constexpr double unixOffset = 978307200.0;

    static Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
    // A date no pause reaches in practice: the start of the year 4001.
    static constexpr Date distantFuture() { return Date{63113904000.0}; }
    double unixSeconds() const { return secondsSinceReference + unixOffset; }

    Date adding(double seconds) const { return Date{secondsSinceReference + seconds}; }
    double secondsSince(Date other) const {
        return secondsSinceReference - other.secondsSinceReference;
    }

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace yipp
