#include "app/desktop/time/qt_clock.hpp"

#include <gtest/gtest.h>

#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

TEST(QtTimers, TheToleranceChoosesHowCoarseTheTimerMayBe) {
    const struct {
        double tolerance;
        Qt::TimerType type;
    } cases[] = {
        {0, Qt::PreciseTimer},     // the quit check, the bark reminders
        {0.12, Qt::CoarseTimer},   // the napping frames
        {0.5, Qt::CoarseTimer},    // the default 5-second pace
        {1, Qt::VeryCoarseTimer},  // the 10-second pace
        {3, Qt::VeryCoarseTimer},  // the 30-second pace
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_EQ(QtTimers::timerType(c.tolerance), c.type);
    }
}

TEST(QtTimers, RunsEachTaskOnceAndNotAfterItWasCancelled) {
    QtTimers timers;
    int ran = 0;
    int cancelled = 0;
    timers.schedule(0.01, 0, [&] { ++ran; });
    timers.cancel(timers.schedule(0.01, 0, [&] { ++cancelled; }));
    ASSERT_TRUE(testing::spinUntil([&] { return ran == 1; }));
    EXPECT_EQ(cancelled, 0);
}

TEST(QtTimers, ATaskMaySchedule) {
    QtTimers timers;
    int ran = 0;
    std::function<void()> again = [&] {
        if (++ran < 3) timers.schedule(0, 0, again);
    };
    timers.schedule(0, 0, again);
    ASSERT_TRUE(testing::spinUntil([&] { return ran == 3; }));
}

// Qt hands out its timer numbers again once they are free; ours must not be, or cancelling a
// timer that already fired would cancel whichever timer came after it.
TEST(QtTimers, CancellingATimerThatFiredLeavesLaterOnesAlone) {
    QtTimers timers;
    bool firstRan = false;
    bool laterRan = false;
    const TimerID first = timers.schedule(0, 0, [&] { firstRan = true; });
    ASSERT_TRUE(testing::spinUntil([&] { return firstRan; }));
    const TimerID later = timers.schedule(0.01, 0, [&] { laterRan = true; });
    timers.cancel(first);
    EXPECT_NE(later, first);
    EXPECT_TRUE(testing::spinUntil([&] { return laterRan; }));
}

}  // namespace
}  // namespace yipp
