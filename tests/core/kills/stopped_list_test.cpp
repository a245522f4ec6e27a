/*
 * Checks the list of recent kills: new ones go to the front, the oldest fall off past maxKept, and
 * pruning drops those of earlier days. The notice is held beside the entries, and dismissing it
 * leaves them alone.
 */
#include "core/kills/stopped_list.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace yipp {
namespace {

constexpr double day = 86'400;
constexpr double hour = 3'600;

// Days that start at midnight UTC.
class UTCCalendar : public Calendar {
public:
    // Gives the first such time strictly after the given one: asked at 23:00 on day 100 for
    // midnight, it first finds the start of day 100, which has passed, so a day is added and day
    // 101 is returned.
    std::optional<Date> nextDate(Date after, int hour_, int minute, int second) const override {
        const double offset = hour_ * hour + minute * 60 + second;
        const double start = std::floor(after.secondsSinceReference / day) * day + offset;
        return Date{start > after.secondsSinceReference ? start : start + day};
    }
};

KillReport kill(const std::string& name) {
    KillReport report;
    if (!name.empty()) {
        report.entity = EntityKey::app(name);
        report.displayName = name;
    }
    return report;
}

const Date morning{100 * day + 9 * hour};

TEST(StoppedList, KeepsTheNewestFirstAndNoticesANamedKillOverAnUnnamedOne) {
    StoppedList list;
    list.add({kill("first")}, morning);
    list.add({kill(""), kill("firefox")}, morning.adding(60));
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(list.entries()[0].report.displayName, "firefox");
    EXPECT_EQ(list.entries()[1].report.displayName, "");
    EXPECT_EQ(list.entries()[2].report.displayName, "first");
    ASSERT_TRUE(list.notice());
    EXPECT_EQ(list.notice()->report.displayName, "firefox");
    EXPECT_EQ(list.notice()->at, morning.adding(60));

    // These times are earlier than firefox's, yet app9 ends up first: the order is that of adding,
    // not of the clock.
    for (int i = 0; i < 10; ++i) list.add({kill("app" + std::to_string(i))}, morning);
    EXPECT_EQ(list.entries().size(), StoppedList::maxKept);
    EXPECT_EQ(list.entries()[0].report.displayName, "app9");
}

TEST(StoppedList, ForgetsYesterdaysKillsButKeepsTheNoticeUntilDismissed) {
    StoppedList list;
    const UTCCalendar calendar;
    const Date lateEvening{100 * day + 23 * hour};
    list.add({kill("late")}, lateEvening);
    EXPECT_FALSE(list.prune(lateEvening.adding(0.5 * hour), calendar));
    EXPECT_EQ(list.entries().size(), 1u);

    // Only an hour and a half after the first kill, but past midnight: the cut is the day, not the
    // age.
    const Date nextMorning{101 * day + 0.5 * hour};
    list.add({kill("early")}, nextMorning);
    EXPECT_TRUE(list.prune(nextMorning, calendar));
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].report.displayName, "early");

    list.add({kill("")}, nextMorning);
    EXPECT_TRUE(list.notice());
    EXPECT_TRUE(list.dismissNotice());
    EXPECT_FALSE(list.notice());
    EXPECT_FALSE(list.dismissNotice());
    EXPECT_EQ(list.entries().size(), 2u) << "dismissing the line keeps the day's list";
}

}  // namespace
}  // namespace yipp
