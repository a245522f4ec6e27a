/*
 * Checks the calculator that reads one disk counter per app unit and credits its growth per second
 * to the app's entity. Within a tick credit comes first; counted then tells whether a unit's bytes
 * are already covered, so that its processes are not counted a second time. A unit that can't be
 * read is left alone until a minute has passed or the unit looks new. The fake records the reads,
 * which lets the tests check what was asked as well as the rates.
 */
#include "core/sampling/unit_disk_calculator.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fakes/fake_unit_disk_source.hpp"

namespace yipp {
namespace {

using testing::FakeUnitDiskSource;

// The start time matters in the last test, where the oldest member tells an old unit from a new
// one.
ProcessSample member(int32_t pid, std::optional<std::string> unit, uint64_t start = 1) {
    ProcessSample sample;
    sample.process.identity = ProcessIdentity{pid, start, start};
    sample.process.cpuUnit = std::move(unit);
    return sample;
}

Entity entity(const std::string& name, bool isApp, std::vector<ProcessSample> members) {
    return Entity(isApp ? EntityKey::app(name) : EntityKey::process("/usr/bin/" + name), name,
                  isApp ? std::optional<std::string>("/apps/" + name) : std::nullopt, std::nullopt,
                  std::move(members), true);
}

// An editor in two units, a lone tool in a third unit, and a process in no unit.
std::vector<Entity> tick() {
    // Built afresh for each tick, because credit writes its rate into the entities it gets.
    return {entity("Editor", true,
                   {member(1, "0::/a.scope"), member(2, "0::/a.scope"), member(3, "0::/b.scope")}),
            entity("tool", false, {member(4, "0::/c.scope")}),
            entity("shell", false, {member(5, std::nullopt)})};
}

TEST(UnitDiskCalculator, EachAppUnitReadOnceItsGrowthOverTheTimeBetween) {
    const auto source = std::make_shared<FakeUnitDiskSource>();
    UnitDiskCalculator calculator(source);
    source->bytes = {{"0::/a.scope", 1000}, {"0::/b.scope", 50}, {"0::/c.scope", 7}};

    std::vector<Entity> first = tick();
    calculator.credit(first, 10);
    EXPECT_TRUE(calculator.counted("0::/a.scope"));
    EXPECT_TRUE(calculator.counted("0::/b.scope"));
    EXPECT_FALSE(calculator.counted("0::/c.scope"));
    EXPECT_EQ(first[0].diskBytesPerSecond, 0.0) << "nothing to compare with yet";
    // Sorted because the order of the reads is no part of the check.
    std::sort(source->reads.begin(), source->reads.end());
    EXPECT_EQ(source->reads, (std::vector<std::string>{"0::/a.scope", "0::/b.scope"}))
        << "once per unit; a unit that makes no app is left to its processes";

    source->bytes = {{"0::/a.scope", 11'000}, {"0::/b.scope", 1050}, {"0::/c.scope", 9999}};
    std::vector<Entity> second = tick();
    calculator.credit(second, 15);
    // a.scope grew by 10,000 bytes and b.scope by 1000 within 5 s: 2200 per second for the one
    // app. c.scope grew too, but tool is no app and gets nothing here.
    EXPECT_DOUBLE_EQ(second[0].diskBytesPerSecond, (10'000.0 + 1000.0) / 5);
    EXPECT_EQ(second[1].diskBytesPerSecond, 0.0);
    EXPECT_EQ(second[2].diskBytesPerSecond, 0.0);
}

TEST(UnitDiskCalculator, OddStepsCountNothingForThatTick) {
    // The steps share one calculator. A counter that falls from 7000 to 10 gives 0, not a huge
    // unsigned difference, and becomes the new base: (110 - 10) / 1 = 100. The read that fails at
    // 16 blocks further ones until 76, exactly 60 s later; at 75.9 the unit has a value again, yet
    // the number of reads stays at 6.
    const struct {
        const char* step;
        std::optional<uint64_t> bytes;  // none: the unit is not counted
        double now;
        double rate;
        bool counted;
        std::size_t reads;  // of the unit's counter so far
    } steps[] = {
        {"first seen", 5000, 10, 0, true, 1},
        {"growing", 6000, 12, 500, true, 2},
        {"time stands still", 7000, 12, 0, true, 3},
        {"the counter went back (a new unit of the same name)", 10, 14, 0, true, 4},
        {"growing again", 110, 15, 100, true, 5},
        {"not counted", std::nullopt, 16, 0, false, 6},
        {"not asked again within a minute", 300, 75.9, 0, false, 6},
        {"asked again after a minute: first seen", 500, 76, 0, true, 7},
        {"counted from then on", 600, 77, 100, true, 8},
    };
    const auto source = std::make_shared<FakeUnitDiskSource>();
    UnitDiskCalculator calculator(source);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Cleared first, so a step without bytes leaves the unit with no counter at all.
        source->bytes.clear();
        if (s.bytes) source->bytes["0::/a.scope"] = *s.bytes;
        std::vector<Entity> entities{entity("Editor", true, {member(1, "0::/a.scope")})};
        calculator.credit(entities, s.now);
        EXPECT_EQ(calculator.counted("0::/a.scope"), s.counted);
        EXPECT_DOUBLE_EQ(entities[0].diskBytesPerSecond, s.rate);
        EXPECT_EQ(source->reads.size(), s.reads);
    }
    calculator.reset();
    source->bytes["0::/a.scope"] = 99'999;
    std::vector<Entity> entities{entity("Editor", true, {member(1, "0::/a.scope")})};
    // The clock may even run back, from 77 to 30, since the reset dropped the earlier time along
    // with the counters.
    calculator.credit(entities, 30);
    EXPECT_EQ(entities[0].diskBytesPerSecond, 0.0) << "reset forgets the counters";

    // Without a source credit still runs, and no unit counts as covered, which leaves the bytes to
    // the processes.
    UnitDiskCalculator withoutSource(nullptr);
    withoutSource.credit(entities, 40);
    EXPECT_FALSE(withoutSource.counted("0::/a.scope"));
}

// A unit made anew (its oldest process changed, or it left and came back) is asked again at once.
TEST(UnitDiskCalculator, AFailedUnitIsAskedAgainWhenItChanges) {
    // The steps are 2 s apart, 14 s in all, so the retry after a minute plays no part. A younger
    // process (start 300) beside the one from 100 changes nothing; once the one from 100 is gone,
    // the oldest start is 300 and the unit is asked again. A tick without the unit also makes it
    // new, even with the same process back.
    const struct {
        const char* step;
        std::vector<ProcessSample> members;
        bool asked;
    } steps[] = {
        {"failed", {member(1, "0::/a.scope", 100)}, true},
        {"the same processes", {member(1, "0::/a.scope", 100)}, false},
        {"a younger process joined",
         {member(1, "0::/a.scope", 100), member(7, "0::/a.scope", 300)},
         false},
        {"its oldest process is another", {member(7, "0::/a.scope", 300)}, true},
        {"the same again", {member(7, "0::/a.scope", 300)}, false},
        {"gone for a tick", {member(9, "0::/other.scope", 400)}, false},
        {"back: a new unit", {member(7, "0::/a.scope", 300)}, true},
    };
    const auto source = std::make_shared<FakeUnitDiskSource>();
    UnitDiskCalculator calculator(source);
    double now = 10;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        source->reads.clear();
        std::vector<Entity> entities{entity("Editor", true, s.members)};
        calculator.credit(entities, now += 2);
        // Counts a.scope alone, as the step with other.scope reads that unit instead. No bytes are
        // planted, so each read fails and counted stays false.
        const bool asked =
            std::count(source->reads.begin(), source->reads.end(), "0::/a.scope") > 0;
        EXPECT_EQ(asked, s.asked);
        EXPECT_FALSE(calculator.counted("0::/a.scope"));
    }
}

}  // namespace
}  // namespace yipp
