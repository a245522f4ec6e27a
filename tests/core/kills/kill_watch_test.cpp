/*
 * Plays ticks against a KillWatch whose counters are a fake, and checks what it reports once
 * processes leave the list. A tick reads the counters with countKills and then hands the process
 * list to observe, in that order; the first one only sets the baseline. The watch and the test
 * share the fake, so a test moves a counter between ticks and the next countKills sees it.
 */
#include "core/kills/kill_watch.hpp"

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

// Builds the entity by hand with one name and path for its members, so the tests do not depend on
// how processes are grouped into apps.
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
    KillWatch watch{counters};

    const Entity firefox = app(
        "firefox", {{10, 1500 * MB, "/app-firefox.scope"}, {11, 400 * MB, "/app-firefox.scope"}});
    const Entity gimp = app("gimp", {{20, 300 * MB, "/app-gimp.scope"}});

    // One tick as the sampler makes it: the counters first, then the process list.
    std::vector<KillReport> tick(const std::vector<Entity>& entities) {
        watch.countKills();
        return watch.observe(entities);
    }
};

TEST_F(KillWatchTest, NamesTheAppThatVanishedAsTheKernelCounterMoved) {
    // Starting above zero shows that only a rise counts: the 7 kills from before the watch are not
    // reported, and 8 - 7 = 1 is.
    counters->kernel = 7;
    counters->units = {{"/app-firefox.scope", 0}, {"/app-gimp.scope", 0}};
    EXPECT_TRUE(tick({firefox, gimp}).empty()) << "the first tick only takes stock";
    EXPECT_TRUE(tick({firefox, gimp}).empty());

    counters->kernel = 8;
    counters->units["/app-firefox.scope"] = 1;
    const auto reports = tick({gimp});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].entity, EntityKey::app("firefox"));
    EXPECT_EQ(reports[0].displayName, "firefox");
    EXPECT_EQ(reports[0].memoryBytes, 1900 * MB);
    EXPECT_EQ(reports[0].unit, "/app-firefox.scope");

    EXPECT_TRUE(tick({gimp}).empty()) << "a kill is reported once";
}

TEST_F(KillWatchTest, ReadsCgroupCountersOnlyWhenNewOrAfterAKernelKill) {
    counters->units = {{"/app-firefox.scope", 0}, {"/app-gimp.scope", 0}};
    tick({firefox, gimp});
    EXPECT_EQ(counters->unitReads.size(), 2u) << "each new cgroup once";
    tick({firefox, gimp});
    tick({firefox, gimp});
    EXPECT_EQ(counters->unitReads.size(), 2u) << "the steady state reads no cgroup";
    EXPECT_EQ(counters->kernelReads, 3);

    counters->kernel = 1;
    tick({firefox, gimp});
    EXPECT_EQ(counters->unitReads.size(), 4u) << "a kernel kill re-reads every known cgroup";
}

TEST_F(KillWatchTest, AnUnreadableCgroupIsNotAskedAgainEachTick) {
    // The fake is given no counter for the cgroup. The failed read has to be remembered as done,
    // or the cgroup would look new on the second tick and be read again.
    tick({gimp});
    tick({gimp});
    EXPECT_EQ(counters->unitReads, std::vector<std::string>{"/app-gimp.scope"});
}

// What a kill looks like while the machine is busy: the victim may leave the list before the
// counters' previous read, or still be listed, on its way out, after the read that counts it.
// Each step sets the counters, then lists the entities; the last step's reports are checked
// (an empty name: something in that cgroup was killed, and nothing names it).
struct Step {
    uint64_t kernel = 0;
    uint64_t unit = 0;  // the counter of "/oom.scope"
    std::vector<Entity> entities;
    std::vector<AnnouncedKill> logged = {};  // by the kernel since the step before
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<std::string, uint64_t>> expected;  // named entity and its memory
};

// A vanished process stays a candidate for the tick in which it is missed and the next one. With
// tail gone in step two and the counters at 0, the rise to 1 in step three still names it with its
// 50 MB; when sleep goes in step two and the rise comes in step four, it is too old, and the
// report is anonymous.
TEST_F(KillWatchTest, NamesTheVictimWhereverItsExitFallsAroundTheCounters) {
    const Entity tail = app("tail", {{30, 50 * MB, "/oom.scope"}});
    const Entity sleep = app("sleep", {{31, 108'000, "/oom.scope"}});
    // The same pid with its memory already released. The expected 50 MB must then come from the
    // previous tick. Once named in this state, the process is used up, and the next kill, with the
    // counters at 2, stays anonymous when it leaves the list.
    const Entity tailOnItsWayOut = app("tail", {{30, 0, "/oom.scope"}});
    const std::vector<Scenario> scenarios = {
        {"the victim vanished as the counters moved",
         {{0, 0, {tail, sleep, gimp}}, {1, 1, {sleep, gimp}}},
         {{"tail", 50 * MB}}},
        {"the victim vanished a tick before the counters moved",
         {{0, 0, {tail, gimp}}, {0, 0, {gimp}}, {1, 1, {gimp}}},
         {{"tail", 50 * MB}}},
        // A normal exit beside the kill leaves the counters two candidates, whatever their
        // sizes; the kernel's log tells them apart.
        {"a small process of the same cgroup vanished a tick before the killed one",
         {{0, 0, {tail, sleep}}, {0, 0, {tail}}, {1, 1, {}}},
         {{"", 0}}},
        {"the same, with the kernel's log naming the victim",
         {{0, 0, {tail, sleep}}, {0, 0, {tail}}, {1, 1, {}, {{30, "tail"}}}},
         {{"tail", 50 * MB}}},
        {"a small process of the same cgroup vanished while the killed one was on its way out",
         {{0, 0, {tail, sleep}}, {1, 1, {tailOnItsWayOut}}},
         {{"", 0}}},
        {"the same, with the kernel's log naming the victim",
         {{0, 0, {tail, sleep}}, {1, 1, {tailOnItsWayOut}, {{30, "tail"}}}},
         {{"tail", 50 * MB}}},
        {"a victim named on its way out is not named again for a later kill as it goes",
         {{0, 0, {tail, gimp}}, {1, 1, {tailOnItsWayOut, gimp}}, {2, 2, {gimp}}},
         {{"", 0}}},
        {"what ended two ticks before the kill is no candidate",
         {{0, 0, {tail, sleep}}, {0, 0, {tail}}, {0, 0, {tail}}, {1, 1, {tail}}},
         {{"", 0}}},
    };
    for (const Scenario& scenario : scenarios) {
        // A new watch per scenario drops the baseline and candidates of the one before, while the
        // fake is shared and therefore set again at each step.
        KillWatch fresh{counters};
        std::vector<KillReport> reports;
        for (const Step& step : scenario.steps) {
            counters->kernel = step.kernel;
            counters->units = {{"/oom.scope", step.unit}, {"/app-gimp.scope", 0}};
            counters->logged = step.logged;
            fresh.countKills();
            reports = fresh.observe(step.entities);
        }
        std::vector<std::pair<std::string, uint64_t>> named;
        for (const KillReport& report : reports)
            named.emplace_back(report.displayName, report.memoryBytes);
        EXPECT_EQ(named, scenario.expected) << scenario.name;
    }
}

// A listed size of 0 must not replace the 300 MB from the first tick. No cgroup counter is set, so
// gimp is named from the kernel's rise alone.
TEST_F(KillWatchTest, AProcessOnItsWayOutKeepsItsLastRealSize) {
    tick({gimp});
    tick({app("gimp", {{20, 0, "/app-gimp.scope"}})});
    counters->kernel = 1;
    const auto reports = tick({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].memoryBytes, 300 * MB);
}

TEST_F(KillWatchTest, AfterAResetVanishedProcessesSayNothing) {
    tick({firefox, gimp});
    watch.reset();
    // Firefox leaves and the counter moves across the gap, but without a state to compare with
    // neither is reported. This tick makes 3 the new baseline, so the 4 that follows is one kill.
    counters->kernel = 3;
    EXPECT_TRUE(tick({gimp}).empty()) << "the first tick after a gap only takes stock";
    counters->kernel = 4;
    const auto reports = tick({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].entity, EntityKey::app("gimp"));
}

TEST_F(KillWatchTest, AnUnreadableKernelCounterReportsNothing) {
    // No rise can be worked out without a reading, so firefox vanishing proves nothing.
    counters->kernel = std::nullopt;
    tick({firefox});
    EXPECT_TRUE(tick({}).empty());
}

}  // namespace
}  // namespace yipp
