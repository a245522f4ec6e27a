/*
 * These tests feed single ticks of entities and machine state to an aggregator and check the
 * summary it hands back. A tick returns nothing while it falls in the open minute; the first tick
 * past its end returns the closed minute and opens the next one. Calling finish or changing the
 * period hands over whatever is still open. The builders at the top fill in only the fields a case
 * cares about, so other values stay calm.
 */
#include "core/history/minute_aggregator.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/entity_builders.hpp"

namespace yipp {
namespace {

using testing::memberlessApp;

// This is a multiple of 60 seconds, so it is itself the start of a minute and offsets from it read
// as seconds within that minute.
const Date minuteOne = Date::fromUnix(1'700'000'040);

MachineState machine(double busy, MemoryPressure pressure = MemoryPressure::normal,
                     bool battery = false, double disk = 0) {
    MachineState state = MachineState::calm(4, 8'000'000'000);
    state.cpuBusy = busy;
    state.memoryPressure = pressure;
    state.onBattery = battery;
    state.diskBytesPerSecond = disk;
    return state;
}

Entity withDisk(Entity entity, double bytesPerSecond) {
    entity.diskBytesPerSecond = bytesPerSecond;
    return entity;
}

// The minute of one tick of `entities` on a quiet machine.
HistoryMinute minuteOf(const std::vector<Entity>& entities) {
    MinuteAggregator aggregator;
    // The result can be dropped because a first tick has no earlier minute to close.
    aggregator.add(entities, machine(0), Strain{}, minuteOne);
    // An empty minute stands in if nothing was gathered, so a caller's size check fails instead of
    // an empty optional being read.
    return aggregator.finish().value_or(HistoryMinute{});
}

TEST(MinuteAggregator, AMinuteHoldsMeansAndPeaksOfItsTicks) {
    MinuteAggregator aggregator;
    const std::vector<Entity> first{withDisk(memberlessApp("a", 100, 1000), 30e6),
                                    withDisk(memberlessApp("b", 10, 4000), 8e6)};
    const std::vector<Entity> second{withDisk(memberlessApp("a", 50, 3000), 10e6)};
    EXPECT_FALSE(aggregator.add(first, machine(0.5, MemoryPressure::normal, false, 50e6),
                                Strain{false, false, true}, minuteOne.adding(5)));
    EXPECT_FALSE(aggregator.add(second, machine(0.1, MemoryPressure::warning, true, 10e6),
                                Strain{false, true}, minuteOne.adding(59.9)));

    // 59.9 still belonged to the first minute; 60 is the first instant of the next. This tick
    // closes the old minute without being counted in it: busy is (0.5 + 0.1) / 2 = 0.3, not a
    // third of 0.6.
    const auto finished = aggregator.add({}, machine(0), Strain{}, minuteOne.adding(60));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->start, minuteOne);
    EXPECT_DOUBLE_EQ(finished->cpuBusy, 0.3);
    EXPECT_EQ(finished->memoryPressure, MemoryPressure::warning);
    EXPECT_EQ(finished->strain, (Strain{false, true, true}));
    EXPECT_TRUE(finished->onBattery);
    EXPECT_DOUBLE_EQ(finished->diskBytesPerSecond, 30e6);
    // An entity missing from a tick counts nothing in it.
    EXPECT_EQ(finished->usage, (std::vector<HistoryUsage>{
                                   {EntityKey::app("a"), "a", 75, 100, 2000, 3000, 20e6, 30e6},
                                   {EntityKey::app("b"), "b", 5, 10, 2000, 4000, 4e6, 8e6}}));

    const auto next = aggregator.finish();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->start, minuteOne.adding(60));
    EXPECT_TRUE(next->usage.empty());
    EXPECT_FALSE(aggregator.finish());
}

TEST(MinuteAggregator, KeepsTheHeaviestByCpuOrByMemory) {
    std::vector<Entity> entities;
    for (int i = 0; i < 50; ++i) {
        // CPU rises with i, memory falls with it: the top 20 of each are different entities.
        entities.push_back(
            memberlessApp("app" + std::to_string(i), i, static_cast<uint64_t>(1000 - i)));
    }
    entities.push_back(memberlessApp("idle", 0, 0));
    // CPU picks app30 to app49 and memory picks app0 to app19, which makes 40 entries. The list
    // runs from most CPU to least, so app49 leads and app0 ends it.
    const HistoryMinute minute = minuteOf(entities);
    ASSERT_EQ(minute.usage.size(), 40u);
    EXPECT_EQ(minute.usage.front().displayName, "app49");
    EXPECT_EQ(minute.usage.back().displayName, "app0");
    for (const auto& usage : minute.usage) {
        EXPECT_NE(usage.displayName, "app25") << "in neither top 20";
    }
}

// An app that only reads and writes, with less CPU and memory than 40 others, is kept; apps
// that touched no disk do not lead by it.
TEST(MinuteAggregator, KeepsTheHeaviestByDiskToo) {
    std::vector<Entity> entities;
    for (int i = 0; i < 40; ++i) {
        entities.push_back(
            memberlessApp("app" + std::to_string(i), 10 + i, static_cast<uint64_t>(1000 + i)));
    }
    entities.push_back(withDisk(memberlessApp("indexer", 1, 10), 120e6));
    entities.push_back(memberlessApp("quiet", 0, 0));
    const HistoryMinute minute = minuteOf(entities);
    // CPU and memory both pick app20 to app39 here, so the two lists overlap fully and the disk
    // adds just the indexer: 20 + 1 = 21.
    ASSERT_EQ(minute.usage.size(), 21u);
    EXPECT_EQ(minute.usage.back().displayName, "indexer");
    EXPECT_DOUBLE_EQ(minute.usage.back().peakDiskBytesPerSecond, 120e6);
}

TEST(MinuteAggregator, AShortPeriodCutsShortMinutesAndAGapStartsANewOne) {
    MinuteAggregator aggregator(2);
    const std::vector<Entity> busy{memberlessApp("a", 100, 1)};
    EXPECT_FALSE(aggregator.add(busy, machine(1), Strain{}, minuteOne.adding(0.5)));
    // With a period of 2 the ticks at 0.5 and 2.5 fall in the stretches starting at 0 and 2, so
    // the second tick closes the first stretch.
    const auto first = aggregator.add(busy, machine(1), Strain{}, minuteOne.adding(2.5));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->start, minuteOne);
    // After a sleep the next tick lands minutes later: the minute before stands alone.
    const auto second = aggregator.add(busy, machine(1), Strain{}, minuteOne.adding(600));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->start, minuteOne.adding(2));

    const auto changed = aggregator.setPeriod(60);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->start, minuteOne.adding(600));
    EXPECT_EQ(aggregator.period(), 60);
    // The change to 60 already handed over the open stretch and no tick has come since, so there
    // is nothing left to return.
    EXPECT_FALSE(aggregator.setPeriod(0));
}

}  // namespace
}  // namespace yipp
