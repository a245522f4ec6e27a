/*
 * Runs one counter through readings in order, as each rate depends on the reading before.
 */
#include "core/sampling/counter_rate.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(CounterRate, PerSecondBetweenReadingsAndNothingForOddSteps) {
    // Growth over elapsed seconds: (5000 - 1000) / 2 = 2000.
    const struct {
        const char* step;
        uint64_t count;
        double now;
        double rate;
    } steps[] = {
        {"the first reading", 1000, 10, 0},          {"forward", 5000, 12, 2000},
        {"time stands still", 9000, 12, 0},          {"the counter went back", 100, 13, 0},
        {"forward again from there", 1100, 15, 500},
    };
    CounterRate rate;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_DOUBLE_EQ(rate.perSecond(s.count, s.now), s.rate);
    }
    // Without this the next reading would give (5000 - 1100) / 5 = 780.
    rate.reset();
    EXPECT_EQ(rate.perSecond(5000, 20), 0.0);
}

}  // namespace
}  // namespace yipp
