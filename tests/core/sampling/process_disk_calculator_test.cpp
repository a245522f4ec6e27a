/*
 * Checks how running totals of disk bytes, one per process, become an entity's bytes per second.
 * One table of steps runs through a single calculator, so a step's rate depends on the totals and
 * the time left by the steps before it, and their order matters.
 */
#include "core/sampling/process_disk_calculator.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

// The start time is part of the identity: pid 1 started at 5 and pid 1 started at 9 are two
// processes.
ProcessSample member(int32_t pid, uint64_t start, std::optional<uint64_t> bytes,
                     std::optional<std::string> unit = std::nullopt) {
    ProcessSample sample;
    sample.process.identity = ProcessIdentity{pid, start, start};
    sample.process.diskBytes = bytes;
    sample.process.cpuUnit = std::move(unit);
    return sample;
}

Entity entity(std::vector<ProcessSample> members) {
    return Entity(EntityKey::app("Editor"), "Editor", std::string("/apps/Editor"), std::nullopt,
                  std::move(members), true);
}

TEST(ProcessDiskCalculator, EachMembersGrowthOutsideCountedUnits) {
    const auto counted = [](const std::string& unit) { return unit == "0::/a.scope"; };
    // Growing gives (3000 - 1000) / (12 - 10) = 1000, and pid 3 going from 10 to 110 in one second
    // gives 100. The last step has no time between readings, so the rate is 0 and not a division
    // by zero.
    const struct {
        const char* step;
        std::vector<ProcessSample> members;
        double now;
        double rate;
    } steps[] = {
        {"first seen", {member(1, 5, 1000), member(2, 5, 0, "0::/a.scope")}, 10, 0},
        {"growing; the counted unit's member is left to the unit",
         {member(1, 5, 3000), member(2, 5, 999'999, "0::/a.scope")},
         12,
         1000},
        {"a new process on a reused pid starts again from nothing",
         {member(1, 9, 500), member(3, 9, 10, "0::/b.scope")},
         14,
         0},
        {"an unreadable file counts 0", {member(1, 9, std::nullopt), member(3, 9, 110)}, 15, 100},
        {"readable again: first seen", {member(1, 9, 900), member(3, 9, 110)}, 16, 0},
        {"time stands still", {member(1, 9, 5000), member(3, 9, 5000)}, 16, 0},
    };
    ProcessDiskCalculator calculator;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        std::vector<Entity> entities{entity(s.members)};
        calculator.credit(entities, counted, s.now);
        EXPECT_DOUBLE_EQ(entities[0].diskBytesPerSecond, s.rate);
    }
    calculator.reset();
    // The same process was last seen with fewer bytes, so a reading that outlived the reset would
    // show up as a rate above 0.
    std::vector<Entity> entities{entity({member(1, 9, 90'000)})};
    calculator.credit(entities, counted, 30);
    EXPECT_EQ(entities[0].diskBytesPerSecond, 0.0) << "reset forgets the readings";
}

}  // namespace
}  // namespace yipp
