#include "core/settings/snooze_duration.hpp"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <set>
#include <string>

namespace yipp {
namespace {

// Sets TZ for one test and restores the previous zone afterwards.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* rule) {
        if (const char* previous = std::getenv("TZ")) previous_ = previous;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::optional<std::string> previous_;
};

// A UTC instant as a Date.
Date utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return Date::fromUnix(static_cast<double>(timegm(&parts)));
}

class NoCalendar : public Calendar {
public:
    std::optional<Date> nextDate(Date, int, int, int) const override { return std::nullopt; }
};

// The stored texts are what settings files already hold, so they never change.
TEST(SnoozeDurationTest, StoredTextsReadBackAndDisplayNamesTellTheCasesApart) {
    const std::pair<SnoozeDuration, const char*> cases[] = {
        {SnoozeDuration::fifteenMinutes, "fifteenMinutes"},
        {SnoozeDuration::oneHour, "oneHour"},
        {SnoozeDuration::untilTomorrow, "untilTomorrow"},
    };
    std::set<std::string_view> names;
    for (const auto& [duration, text] : cases) {
        EXPECT_EQ(toString(duration), text);
        EXPECT_EQ(snoozeDurationFromString(text), duration);
        EXPECT_FALSE(displayName(duration).empty());
        EXPECT_TRUE(names.insert(displayName(duration)).second) << displayName(duration);
    }
    EXPECT_EQ(std::size(allSnoozeDurations), std::size(cases));
    EXPECT_EQ(snoozeDurationFromString("tomorrow"), std::nullopt);
}

TEST(SnoozeDurationTest, FixedSpansAddToTheStart) {
    const Date from{800'000'000.5};
    const LocalCalendar calendar;
    EXPECT_EQ(until(SnoozeDuration::fifteenMinutes, from, calendar), from.adding(900));
    EXPECT_EQ(until(SnoozeDuration::oneHour, from, calendar), from.adding(3600));
}

TEST(SnoozeDurationTest, UntilTomorrowWithoutAnAnswerFromTheCalendarIsADay) {
    const Date from{800'000'000};
    EXPECT_EQ(until(SnoozeDuration::untilTomorrow, from, NoCalendar()), from.adding(86400));
}

struct MorningCase {
    const char* zone;
    Date from;
    Date expected;
    const char* what;
};

void expectMornings(const std::vector<MorningCase>& cases) {
    const LocalCalendar calendar;
    for (const MorningCase& c : cases) {
        const TimeZoneScope zone(c.zone);
        EXPECT_EQ(until(SnoozeDuration::untilTomorrow, c.from, calendar), c.expected) << c.what;
    }
}

// UTC+1 in winter, UTC+2 in summer. Summer starts on the last Sunday of March at 06:00
// (06:00–06:59 never happens) and ends on the last Sunday of October at 07:00 summer time
// (06:00–06:59 happens twice). In 2026 those Sundays are 29 March and 25 October.
constexpr const char* sixOClockChanges = "XST-1XDT,M3.5.0/6,M10.5.0/7";

TEST(SnoozeDurationTest, UntilTomorrowIsTheNextSixOClockOnOrdinaryDays) {
    expectMornings({
        {"UTC0", utc(2026, 1, 10, 2), utc(2026, 1, 10, 6), "02:00 lasts until the same morning"},
        {"UTC0", utc(2026, 1, 10, 7), utc(2026, 1, 11, 6), "07:00 lasts until the next day"},
        {"UTC0", utc(2026, 1, 10, 6), utc(2026, 1, 11, 6), "06:00 itself is not after"},
        {"UTC0", utc(2026, 1, 10, 5, 59, 59), utc(2026, 1, 10, 6), "a second before"},
        {"UTC0", utc(2026, 12, 31, 23), utc(2027, 1, 1, 6), "over the year's end"},
        {sixOClockChanges, utc(2026, 1, 10, 1), utc(2026, 1, 10, 5), "02:00 local in winter"},
        {sixOClockChanges, utc(2026, 7, 10, 0), utc(2026, 7, 10, 4), "02:00 local in summer"},
        {"JST-9", utc(2026, 1, 10, 22), utc(2026, 1, 11, 21), "east of UTC"},
        {"HST10", utc(2026, 1, 10, 17), utc(2026, 1, 11, 16), "west of UTC"},
    });
}

TEST(SnoozeDurationTest, UntilTomorrowTakesTheNextExistingTimeWhenSixOClockIsSkipped) {
    expectMornings({
        // 02:00 winter time on the day of the change: the clocks jump from 06:00 to 07:00.
        {sixOClockChanges, utc(2026, 3, 29, 1), utc(2026, 3, 29, 5), "same morning"},
        {sixOClockChanges, utc(2026, 3, 28, 6), utc(2026, 3, 29, 5), "the evening before"},
        // The day after the change is an ordinary summer day.
        {sixOClockChanges, utc(2026, 3, 29, 5), utc(2026, 3, 30, 4), "right at the jump"},
        // A jump that does not fall on the hour: 05:45 becomes 06:15.
        {"AST-1ADT-1:30,M3.5.0/5:45,M10.5.0/6", utc(2026, 3, 29, 1), utc(2026, 3, 29, 4, 45),
         "half-hour jump"},
    });
}

TEST(SnoozeDurationTest, UntilTomorrowTakesTheFirstOfARepeatedSixOClock) {
    expectMornings({
        // 02:00 summer time on the day the clocks go back from 07:00 to 06:00.
        {sixOClockChanges, utc(2026, 10, 25, 0), utc(2026, 10, 25, 4), "first occurrence"},
        // Already past the first 06:00: the second one is not taken, the next day's is.
        {sixOClockChanges, utc(2026, 10, 25, 4, 30), utc(2026, 10, 26, 5), "next day"},
        {sixOClockChanges, utc(2026, 10, 25, 5, 30), utc(2026, 10, 26, 5), "in the repeat"},
    });
}

TEST(SnoozeDurationTest, UntilTomorrowOfADateOffTheCalendarIsADay) {
    const Date far{1e300};
    EXPECT_EQ(until(SnoozeDuration::untilTomorrow, far, LocalCalendar()), far.adding(86400));
}

}  // namespace
}  // namespace yipp
