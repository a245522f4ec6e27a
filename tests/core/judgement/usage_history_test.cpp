/*
 * Feeds a UsageHistory with samples at made-up times and checks what it keeps and for how long.
 * Time enters through the second argument of record, so no test has to wait. An entity that is
 * still seen has its own list trimmed as it grows, while one that is gone stays until a whole
 * prune. series then reads one resource back.
 */
#include "core/judgement/usage_history.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fakes/entity_builders.hpp"

namespace yipp {
namespace {

using testing::app;

const Entity steady = app("com.example.Steady", 10, 100);
const Entity passing = app("com.example.Passing", 50, 500);

std::size_t pointCount(const UsageHistory& history, const EntityKey& key) {
    const auto found = history.points().find(key);
    return found == history.points().end() ? 0 : found->second.size();
}

TEST(UsageHistory, SteadyEntityHoldsBetween181And199PointsAtFiveSecondTicks) {
    UsageHistory history(900);
    std::size_t fewest = SIZE_MAX;
    std::size_t most = 0;
    for (int tick = 0; tick < 2000; ++tick) {
        history.record({steady}, 5.0 * tick);
        // Tick 180 is the first with 181 points, so the filling-up phase is left out of fewest.
        if (tick < 181) continue;
        const std::size_t count = pointCount(history, steady.key);
        fewest = std::min(fewest, count);
        most = std::max(most, count);
        // The list may overrun the retention by a tenth before it is trimmed: 990 s is 198 gaps of
        // 5 s, so 199 points, and a trim back to 900 s leaves 181.
        ASSERT_GE(history.points().at(steady.key).front().time, 5.0 * tick - 990);
    }
    EXPECT_EQ(fewest, 181u);
    EXPECT_EQ(most, 199u);
}

TEST(UsageHistory, EntitySeenOnceLeavesAtTheFirstWholePruneAfterItsPointExpires) {
    UsageHistory history(900);
    history.record({steady, passing}, 0);
    double now = 0;
    for (int tick = 1; now < 895; ++tick) {
        now = 5.0 * tick;
        history.record({steady}, now);
    }
    EXPECT_EQ(pointCount(history, passing.key), 1u) << "prunes at 145 … 895 find it young enough";
    for (now = 900; now < 1045; now += 5) history.record({steady}, now);
    EXPECT_EQ(pointCount(history, passing.key), 1u) << "expired at 900, but no whole prune yet";
    history.record({steady}, 1045);
    EXPECT_FALSE(history.points().contains(passing.key));
    EXPECT_TRUE(history.series(passing.key, Resource::cpu, 0).empty());
}

TEST(UsageHistory, SeriesCoversTheLaterOfSinceAndTheRetention) {
    UsageHistory history(900);
    for (int tick = 0; tick <= 400; ++tick) {
        // CPU equals the tick and memory is 1000 times it, so a value tells which sample it came
        // from.
        history.record({app("com.example.Steady", tick, 1000ULL * static_cast<uint64_t>(tick))},
                       5.0 * tick);
    }
    const double now = 2000;
    EXPECT_TRUE(history.series(steady.key, Resource::cpu, now + 1).empty());

    // The retention decides here: 2000 - 900 = 1100 s is tick 220, and 220 to 400 are 181 points.
    const std::vector<double> all = history.series(steady.key, Resource::cpu, -1e9);
    ASSERT_EQ(all.size(), 181u);
    EXPECT_EQ(all.front(), 220);
    EXPECT_EQ(all.back(), 400);

    // Now the requested start is the later one: 1820 s is tick 364, which leaves 37 points.
    const std::vector<double> window = history.series(steady.key, Resource::memory, now - 180);
    ASSERT_EQ(window.size(), 37u);
    EXPECT_EQ(window.front(), 364'000);
    EXPECT_TRUE(std::is_sorted(window.begin(), window.end()));

    EXPECT_TRUE(history.series(EntityKey::process("/bin/unknown"), Resource::cpu, 0).empty());
}

TEST(UsageHistory, ResetForgetsEverythingButTheRetention) {
    UsageHistory history(60);
    history.record({steady, passing}, 1);
    history.reset();
    EXPECT_TRUE(history.points().empty());
    EXPECT_TRUE(history.series(steady.key, Resource::cpu, -1e9).empty());
    EXPECT_EQ(history.retention(), 60);
    history.record({steady}, 2);
    EXPECT_EQ(history.series(steady.key, Resource::cpu, -1e9), std::vector<double>{10});
}

}  // namespace
}  // namespace yipp
