/*
 * Checks LinuxKillCounterSource, which reads OOM kill counts for the whole machine and for one
 * cgroup, on fixture trees in place of proc and the cgroup mount. The last test puts it under a
 * KillWatch: the counters rise between two ticks while an app goes missing, and the watch joins
 * the two into a report.
 */
#include "core/platform/linux/linux_kill_counter_source.hpp"

#include <gtest/gtest.h>

#include "core/kills/kill_watch.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::FixtureTree;

constexpr const char* scope = "/user.slice/user-1000.slice/user@1000.service/app.slice/a.scope";

TEST(LinuxKillCounterSource, ReadsTheKernelAndCgroupV2Counters) {
    FixtureTree proc;
    FixtureTree cgroups;
    proc.write("vmstat", "pgfault 1\noom_kill 3\n");
    // The leading slash comes off because the fixture takes paths relative to its root, while
    // unitKills is given the absolute form.
    cgroups.write(std::string(scope).substr(1) + "/memory.events",
                  "oom 1\noom_kill 1\noom_group_kill 0\n");
    LinuxKillCounterSource source(proc.path(), cgroups.path());
    EXPECT_EQ(source.kernelKills(), 3u);
    EXPECT_EQ(source.unitKills(scope), 1u);
    EXPECT_EQ(source.unitKills("/gone.scope"), std::nullopt);
    EXPECT_EQ(source.unitKills("/"), std::nullopt) << "the root has no events of its own";
    EXPECT_EQ(source.unitKills("/../etc"), std::nullopt) << "never leaves the cgroup tree";
}

TEST(LinuxKillCounterSource, ReadsTheV1MemoryControllerWhereItHasItsOwnHierarchy) {
    FixtureTree proc;
    FixtureTree cgroups;
    // Under v1 the count sits in memory.oom_control and the root folder has one too, so "/"
    // answers 9 here where cgroup v2 gives nothing.
    cgroups.write("memory/memory.oom_control", "oom_kill_disable 0\nunder_oom 0\noom_kill 9\n");
    cgroups.write("memory/build/memory.oom_control",
                  "oom_kill_disable 0\nunder_oom 0\noom_kill 2\n");
    LinuxKillCounterSource source(proc.path(), cgroups.path());
    EXPECT_EQ(source.kernelKills(), std::nullopt) << "no vmstat in this tree";
    EXPECT_EQ(source.unitKills("/build"), 2u);
    EXPECT_EQ(source.unitKills("/"), 9u);
}

// The fixture files move between ticks as the kernel's would when it kills the app.
TEST(LinuxKillCounterSource, CountersMovingBetweenTicksNameTheKilledApp) {
    FixtureTree proc;
    FixtureTree cgroups;
    const std::string events = std::string(scope).substr(1) + "/memory.events";
    proc.write("vmstat", "oom_kill 3\n");
    cgroups.write(events, "oom 0\noom_kill 0\n");
    KillWatch watch(std::make_shared<LinuxKillCounterSource>(proc.path(), cgroups.path()));

    RawProcess process = testing::rawProcess(42, "/usr/bin/hog", 0, 1'900'000'000, "hog");
    process.memoryCgroup = scope;
    const Entity hog(EntityKey::process("/usr/bin/hog"), "hog", std::nullopt, std::nullopt,
                     {testing::sample(process)}, true);
    // The first count, 3 and 0, is only a baseline: kills made earlier must not be reported.
    watch.countKills();
    EXPECT_TRUE(watch.observe({hog}).empty());

    proc.write("vmstat", "oom_kill 4\n");
    cgroups.write(events, "oom 1\noom_kill 1\n");
    watch.countKills();
    // Both counters rose by one and the hog is gone from the list, so its last sample supplies
    // name, memory and unit.
    const auto reports = watch.observe({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].displayName, "hog");
    EXPECT_EQ(reports[0].memoryBytes, 1'900'000'000u);
    EXPECT_EQ(reports[0].unit, scope);
}

}  // namespace
}  // namespace yipp
