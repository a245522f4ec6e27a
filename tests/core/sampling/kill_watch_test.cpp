/*
 * Feeds a KillWatch one tick after another over a fake counter source and checks which vanished
 * apps it reports as killed. A test sets the kernel-wide counter and the per-cgroup counters by
 * hand, then gives observe the entities still running. A report takes two things at once: the
 * kernel counter has moved since the tick before, and an app seen then is missing now. The first
 * tick, and the first after a reset, just store a baseline, so tests that expect a report call
 * observe at least twice.
 */
#include "core/sampling/kill_watch.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_kill_counter_source.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::rawProcess;

constexpr uint64_t MB = 1'000'000;

// An app of the given processes, each (pid, memory, cgroup).
struct Member {
    int32_t pid;
    uint64_t memory;
    std::string cgroup;
};

// CPU time is 0 and the path comes from the name, so two entities of one name differ just in their
// pids, sizes and cgroups.
Entity app(const std::string& name, const std::vector<Member>& members) {
    std::vector<ProcessSample> samples;
    for (const Member& member : members) {
        RawProcess process = rawProcess(member.pid, "/usr/bin/" + name, 0, member.memory, name);
        process.memoryCgroup = member.cgroup;
        samples.push_back(testing::sample(process));
    }
    return Entity(EntityKey::app(name), name, "/usr/bin/" + name, std::nullopt, std::move(samples),
                  true);
}

class KillWatchTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::FakeKillCounterSource> counters =
        std::make_shared<testing::FakeKillCounterSource>();
    // Declared after counters, since members are built in that order and watch needs the pointer.
    KillWatch watch{counters};

    const Entity firefox = app(
        "firefox", {{10, 1500 * MB, "/app-firefox.scope"}, {11, 400 * MB, "/app-firefox.scope"}});
    const Entity gimp = app("gimp", {{20, 300 * MB, "/app-gimp.scope"}});
};

TEST_F(KillWatchTest, NamesTheAppThatVanishedAsTheKernelCounterMoved) {
    counters->kernel = 7;
    counters->units = {{"/app-firefox.scope", 0}, {"/app-gimp.scope", 0}};
    EXPECT_TRUE(watch.observe({firefox, gimp}).empty()) << "the first tick only takes stock";
    EXPECT_TRUE(watch.observe({firefox, gimp}).empty());

    counters->kernel = 8;
    counters->units["/app-firefox.scope"] = 1;
    const auto reports = watch.observe({gimp});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].entity, EntityKey::app("firefox"));
    EXPECT_EQ(reports[0].displayName, "firefox");
    // Both processes' last seen sizes are added: 1500 MB + 400 MB.
    EXPECT_EQ(reports[0].memoryBytes, 1900 * MB);
    EXPECT_EQ(reports[0].unit, "/app-firefox.scope");

    EXPECT_TRUE(watch.observe({gimp}).empty()) << "a kill is reported once";
}

TEST_F(KillWatchTest, ReadsCgroupCountersOnlyWhenNewOrAfterAKernelKill) {
    counters->units = {{"/app-firefox.scope", 0}, {"/app-gimp.scope", 0}};
    watch.observe({firefox, gimp});
    EXPECT_EQ(counters->unitReads.size(), 2u) << "each new cgroup once";
    watch.observe({firefox, gimp});
    watch.observe({firefox, gimp});
    EXPECT_EQ(counters->unitReads.size(), 2u) << "the steady state reads no cgroup";
    EXPECT_EQ(counters->kernelReads, 3);

    // The kernel counter is shared by all cgroups, so a move sends the watch back to both: 2 reads
    // + 2 = 4, though no app vanished.
    counters->kernel = 1;
    watch.observe({firefox, gimp});
    EXPECT_EQ(counters->unitReads.size(), 4u) << "a kernel kill re-reads every known cgroup";
}

TEST_F(KillWatchTest, AnUnreadableCgroupIsNotAskedAgainEachTick) {
    // No count is planted for this cgroup, so the single read finds nothing.
    watch.observe({gimp});
    watch.observe({gimp});
    EXPECT_EQ(counters->unitReads, std::vector<std::string>{"/app-gimp.scope"});
}

TEST_F(KillWatchTest, AProcessOnItsWayOutKeepsItsLastRealSize) {
    watch.observe({gimp});
    // An exiting process can show 0 bytes before it leaves the list; that must not replace the 300
    // MB seen before.
    watch.observe({app("gimp", {{20, 0, "/app-gimp.scope"}})});
    counters->kernel = 1;
    const auto reports = watch.observe({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].memoryBytes, 300 * MB);
}

TEST_F(KillWatchTest, AfterAResetVanishedProcessesSayNothing) {
    watch.observe({firefox, gimp});
    watch.reset();
    // Firefox is gone and the counter moved, but the reset dropped the list it was on.
    counters->kernel = 3;
    EXPECT_TRUE(watch.observe({gimp}).empty()) << "the first tick after a gap only takes stock";
    counters->kernel = 4;
    const auto reports = watch.observe({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].entity, EntityKey::app("gimp"));
}

TEST_F(KillWatchTest, AnUnreadableKernelCounterReportsNothing) {
    counters->kernel = std::nullopt;
    watch.observe({firefox});
    EXPECT_TRUE(watch.observe({}).empty());
}

}  // namespace
}  // namespace yipp
