/*
 * Covers the statistics that learn how much each program normally uses. Every recording updates a
 * running mean and variance per program and resource; after enough observation these give a "usual
 * high". Time is passed in with each recording, so hours or a year of learning can be simulated
 * without waiting. The remaining tests cover forgetting: by date, all at once, and by a cap on the
 * number of slots that holds both while recording and when stored statistics are loaded.
 */
#include "core/judgement/usual_usage.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fakes/entity_builders.hpp"

namespace yipp {
namespace {

using testing::app;

const Date start = Date{700'000'000};
const EntityKey key = EntityKey::app("com.example.Busy");

// Throws if nothing was recorded for the slot, which fails the test instead of returning an empty
// stat.
UsualUsage::Stat statOf(const UsualUsage& usual, Resource resource) {
    return usual.stats().at(UsualUsage::Slot{key, resource});
}

TEST(UsualUsage, FirstRecordingStoresTheValueAsItIs) {
    UsualUsage usual;
    // The numbers after the entities are the seconds since the last tick and the longest gap that
    // still counts.
    usual.record({app("com.example.Busy", 80, 4096)}, 5, 15, start);
    EXPECT_EQ(statOf(usual, Resource::cpu), (UsualUsage::Stat{80, 0, 5, start}));
    EXPECT_EQ(statOf(usual, Resource::memory), (UsualUsage::Stat{4096, 0, 5, start}));
    // Disk gets a slot even at zero usage, so one entity takes up three slots.
    EXPECT_EQ(statOf(usual, Resource::disk), (UsualUsage::Stat{0, 0, 5, start}));
    EXPECT_EQ(usual.stats().size(), 3u);
}

TEST(UsualUsage, EarlyWeightsGiveThePlainMeanAndVariance) {
    UsualUsage usual;
    const double values[] = {100, 200, 0};
    // The weights are 1, 5/10 and 5/15. The mean goes 100, 150, 100 and the variance 0, 2500,
    // 6666.67, which is the plain variance (0 + 10000 + 10000) / 3.
    for (int i = 0; i < 3; ++i) {
        usual.record({app("com.example.Busy", values[i])}, 5, 15, start.adding(5 * i));
    }
    const UsualUsage::Stat stat = statOf(usual, Resource::cpu);
    EXPECT_DOUBLE_EQ(stat.mean, 100);
    EXPECT_DOUBLE_EQ(stat.variance, 20000.0 / 3);
    EXPECT_EQ(stat.observed, 15);
    EXPECT_EQ(stat.lastSeen, start.adding(10));
}

TEST(UsualUsage, WeightTurnsExponentialOnceElapsedOverObservedFallsBelowTheDecay) {
    // A half-life of 259200 s, or three days: what was learned that long ago counts half.
    const double ageWeight = 1 - std::exp2(-5.0 / 259200);  // about 0.0000134
    struct Case {
        const char* name;
        double observedBefore;
        double expectedWeight;
    };
    // The weight is the larger of elapsed / total observed and the decay weight. They meet at
    // about 259200 / ln 2 = 373,950 s, so 373,000 and 374,500 lie just on either side.
    const Case cases[] = {
        {"one tick so far", 5, 0.5},
        {"a day", 86400, 5.0 / 86405},
        {"just before the crossover", 373'000, 5.0 / 373'005},
        {"just after the crossover", 374'500, ageWeight},
        {"a year", 31'536'000, ageWeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from mean 0 and variance 0, one value of 100 gives a mean of 100w and a
        // variance of (1 - w) · w · 100², so the weight w can be read straight off the result.
        UsualUsage usual(UsualUsage::Stats{{UsualUsage::Slot{key, Resource::cpu},
                                            UsualUsage::Stat{0, 0, c.observedBefore, start}}});
        usual.record({app("com.example.Busy", 100)}, 5, 15, start);
        const UsualUsage::Stat stat = statOf(usual, Resource::cpu);
        EXPECT_NEAR(stat.mean, 100 * c.expectedWeight, 1e-12);
        EXPECT_NEAR(stat.variance, (1 - c.expectedWeight) * c.expectedWeight * 10000, 1e-9);
        EXPECT_EQ(stat.observed, c.observedBefore + 5);
    }
}

TEST(UsualUsage, GapsThatAreNotOneTickTeachNothing) {
    // NaN is false in every ordered comparison, so a check that only looked for gaps too long or
    // not positive would let it through.
    for (double elapsed : {16.0, 0.0, -5.0, std::nan("")}) {
        SCOPED_TRACE(elapsed);
        UsualUsage usual;
        usual.record({app("com.example.Busy", 100)}, elapsed, 15, start);
        EXPECT_TRUE(usual.stats().empty());
    }
    UsualUsage usual;
    usual.record({app("com.example.Busy", 100)}, 15, 15, start);
    EXPECT_EQ(usual.stats().size(), 3u) << "a gap of exactly maxElapsed still counts";
}

TEST(UsualUsage, NoUsualHighBeforeTwoHoursOfObservationHoweverStable) {
    UsualUsage usual;
    // 1439 ticks of 5 s make 7195 s, just short of the 7200 needed. The next recording reaches it
    // exactly, and with no variance the result is 100 · 1.25 = 125.
    for (int tick = 0; tick < 1439; ++tick) {
        usual.record({app("com.example.Busy", 100)}, 5, 15, start.adding(5 * tick));
    }
    EXPECT_EQ(usual.usualHigh(key, Resource::cpu), std::nullopt);
    usual.record({app("com.example.Busy", 100)}, 5, 15, start.adding(7200));
    EXPECT_EQ(usual.usualHigh(key, Resource::cpu), 125);
    EXPECT_EQ(usual.usualHigh(EntityKey::process("/usr/bin/other"), Resource::cpu), std::nullopt);
}

TEST(UsualUsage, UsualHighIsTheLargerOfTwoDeviationsAndAQuarterMore) {
    struct Case {
        double mean;
        double variance;
        double expected;
    };
    // The first row has a deviation of 20, so 100 + 2 · 20 = 140 beats 125. A program that is
    // always idle has a usual high of 0, not nullopt.
    const Case cases[] = {
        {100, 400, 140},  {100, 0, 125}, {100, 100, 125},  // 100 + 2·10 = 120 < 125
        {100, -400, 125},                                  // a damaged file must not give NaN
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variance);
        const UsualUsage usual(
            UsualUsage::Stats{{UsualUsage::Slot{key, Resource::memory},
                               UsualUsage::Stat{c.mean, c.variance, 7200, start}}});
        EXPECT_EQ(usual.usualHigh(key, Resource::memory), c.expected);
        // What is known about memory says nothing about CPU, even for the same program.
        EXPECT_EQ(usual.usualHigh(key, Resource::cpu), std::nullopt);
    }
}

TEST(UsualUsage, PruneKeepsWhatWasSeenAtOrAfterTheDateAndForgetAllEmpties) {
    const Date now = start.adding(40 * 86400);
    // 2,592,000 s are 30 days. One program was last seen a day before the cutoff, one exactly on
    // it and one now.
    const Date cutoff = now.adding(-2'592'000);
    UsualUsage usual;
    usual.record({app("com.example.Old", 1)}, 5, 15, now.adding(-31 * 86400));
    usual.record({app("com.example.Edge", 1)}, 5, 15, cutoff);
    usual.record({app("com.example.New", 1)}, 5, 15, now);
    usual.prune(cutoff);
    EXPECT_EQ(
        usual.stats().count(UsualUsage::Slot{EntityKey::app("com.example.Old"), Resource::cpu}),
        0u);
    EXPECT_EQ(
        usual.stats().count(UsualUsage::Slot{EntityKey::app("com.example.Edge"), Resource::cpu}),
        1u);
    // Two programs remain, with three resources each.
    EXPECT_EQ(usual.stats().size(), 6u);

    usual.forgetAll();
    EXPECT_TRUE(usual.stats().empty());
}

TEST(UsualUsage, OneRunLearnsAtMostTheCapAndForgetsTheLeastRecentlySeenFirst) {
    // Short-lived programs with unique paths, one new batch every tick for a long run.
    UsualUsage usual;
    const std::size_t perTick = 50;
    // Each tick adds 50 programs with three slots each, 150 in all, so the cap is passed well
    // before the run ends.
    const std::size_t ticks = UsualUsage::maxSlots / perTick + 40;
    for (std::size_t tick = 0; tick < ticks; ++tick) {
        std::vector<Entity> batch;
        for (std::size_t i = 0; i < perTick; ++i) {
            batch.push_back(app("tool." + std::to_string(tick) + "." + std::to_string(i), 1));
        }
        usual.record(batch, 5, 15, start.adding(5.0 * static_cast<double>(tick)));
        // Checked after every tick, because the cap must hold during the run and not just after a
        // later clean-up.
        ASSERT_LE(usual.stats().size(), UsualUsage::maxSlots) << "tick " << tick;
    }
    EXPECT_EQ(usual.stats().size(), UsualUsage::maxSlots);
    const auto has = [&](const std::string& bundleID) {
        return usual.stats().contains(UsualUsage::Slot{EntityKey::app(bundleID), Resource::cpu});
    };
    EXPECT_TRUE(has("tool." + std::to_string(ticks - 1) + ".0")) << "the newest stays";
    EXPECT_FALSE(has("tool.0.0")) << "the oldest goes first";

    // A file written by an older version with more than the cap loads within it.
    UsualUsage::Stats many;
    // Ten slots over the cap, each seen one second after the one before, so old.0 is the least
    // recent and has to be among those dropped.
    for (std::size_t i = 0; i < UsualUsage::maxSlots + 10; ++i) {
        many[UsualUsage::Slot{EntityKey::app("old." + std::to_string(i)), Resource::cpu}] =
            UsualUsage::Stat{1, 0, 5, start.adding(static_cast<double>(i))};
    }
    const UsualUsage loaded(std::move(many));
    EXPECT_EQ(loaded.stats().size(), UsualUsage::maxSlots);
    EXPECT_FALSE(loaded.stats().contains(UsualUsage::Slot{EntityKey::app("old.0"), Resource::cpu}));
}

}  // namespace
}  // namespace yipp
