/*
 * Drives the repeating timer with a manual clock, so time moves only when a test advances it and
 * pendingCount shows what is still scheduled.
 */
#include "app/desktop/time/repeating_timer.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

TEST(RepeatingTimer, FiresEveryIntervalUntilStopped) {
    testing::ManualClock clock;
    RepeatingTimer timer(clock);
    int fired = 0;
    timer.start(0.1, 0.01, [&] { ++fired; });
    // Covers the firings at 0.1, 0.2 and 0.3 but not the one at 0.4.
    clock.advance(0.35);
    EXPECT_EQ(fired, 3);
    timer.stop();
    clock.advance(1.0);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(RepeatingTimer, TaskMayStopItsOwnTimerAndDestructionCancels) {
    testing::ManualClock clock;
    {
        RepeatingTimer timer(clock);
        int fired = 0;
        timer.start(1.0, 0, [&] {
            if (++fired == 2) timer.stop();
        });
        clock.advance(5.0);
        EXPECT_EQ(fired, 2);
        // Still running when the scope ends, so only the destructor can clear it.
        timer.start(1.0, 0, [] {});
    }
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace yipp
