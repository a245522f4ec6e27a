/*
 * Runs a Sampler over fake processes, machine figures and counters, and checks the Snapshot it
 * builds. Within a tick the kill counters are read first, then the process list, then the machine,
 * and several tests pin down that order. CPU and disk rates compare a tick with the one before, so
 * the first tick and the first after a reset give 0. Times are plain seconds handed in by the
 * test, which makes the expected rates exact.
 */
#include "core/sampling/sampler.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_app_info_provider.hpp"
#include "tests/fakes/fake_kill_counter_source.hpp"
#include "tests/fakes/fake_unit_cpu_source.hpp"
#include "tests/fakes/fake_unit_disk_source.hpp"
#include "tests/fakes/sampler_over_fakes.hpp"

namespace yipp {
namespace {

// The process source, the machine and a ready sampler come from the base. Tests that need kill or
// unit counters build their own Sampler on the same fakes.
class SamplerTest : public ::testing::Test, protected testing::SamplerOverFakes {};

TEST_F(SamplerTest, FirstSampleHasZeroCPUAndTheSecondHasRealFigures) {
    setBusyCPU(0);
    const Snapshot first = sampler.sample(10.0);
    ASSERT_EQ(first.entities.size(), 1u);
    EXPECT_EQ(first.entities[0].cpuPercent, 0.0);
    EXPECT_EQ(first.entities[0].memoryBytes, 4096u);
    EXPECT_EQ(first.machine, machine->state);

    // 2 s of CPU time within 2 s of clock time is one core fully used, hence 100.
    setBusyCPU(2'000'000'000);
    EXPECT_DOUBLE_EQ(sampler.sample(12.0).entities.at(0).cpuPercent, 100.0);
}

TEST_F(SamplerTest, ResetStartsCPUAfreshAndResetsTheMachineSource) {
    setBusyCPU(0);
    sampler.sample(1.0);
    sampler.reset();
    EXPECT_EQ(machine->resetCalls, 1);
    // The process has used a second of CPU since the last tick, but the reset dropped the reading
    // to compare it with. The next tick adds 0.5 s within 1 s: 50%.
    setBusyCPU(1'000'000'000);
    EXPECT_EQ(sampler.sample(2.0).entities.at(0).cpuPercent, 0.0);
    setBusyCPU(1'500'000'000);
    EXPECT_DOUBLE_EQ(sampler.sample(3.0).entities.at(0).cpuPercent, 50.0);
}

// A snapshot handed back is filled in place with what a fresh one would hold.
TEST_F(SamplerTest, ASnapshotHandedBackReadsAsAFreshOne) {
    // Two samplers watch the same source at the same times, each with its own history. They must
    // agree, so a difference can come from what an earlier tick left in the reused snapshot.
    Sampler reusing{source, grouper(), machine};
    const auto writing = [](RawProcess process, uint64_t diskBytes) {
        process.diskBytes = diskBytes;
        return process;
    };
    // The list changes shape from tick to tick: pid 10 grows while a second process of its program
    // joins and b leaves, then a single process with a longer path replaces them, then nothing is
    // left. Old entities, members or strings that stay behind would break the comparison.
    const std::vector<std::vector<RawProcess>> ticks = {
        {writing(testing::rawProcess(10, "/usr/bin/a", 0, 100), 1000),
         testing::rawProcess(11, "/usr/bin/b")},
        {writing(testing::rawProcess(10, "/usr/bin/a", 500'000'000, 300), 9000),
         testing::rawProcess(12, "/usr/bin/a", 0, 50)},
        {writing(testing::rawProcess(13, "/opt/a-much-longer-path/bin/c", 0, 7), 5)},
        {},
    };
    Snapshot reused;
    for (std::size_t tick = 0; tick < ticks.size(); ++tick) {
        SCOPED_TRACE(tick);
        source->processes = ticks[tick];
        const double now = 1.0 + static_cast<double>(tick);
        reusing.sampleInto(now, reused);
        EXPECT_EQ(reused, sampler.sample(now));
    }
}

TEST_F(SamplerTest, ReadsTheMachineAfterTheProcesses) {
    std::vector<std::string> calls;
    // The two hooks write to one list, so it shows the order of the calls.
    source->onSnapshot = [&] { calls.push_back("snapshot"); };
    machine->onRead = [&] { calls.push_back("read"); };
    sampler.sample(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"snapshot", "read"}));
}

// The process pass runs before the machine is read, so it goes by the last tick's I/O strain.
TEST_F(SamplerTest, HandsTheLastTicksIoStrainToTheNextProcessPass) {
    // A row's figures reach the process pass one tick later. The two threshold rows already count
    // as strain, so the limits are inclusive, while 19.9 and 9.9 stay just below. The last row is
    // there to give the 19.9 row a following snapshot.
    const struct {
        double some;
        double full;
    } ticks[] = {{0, 0}, {ioStrainSomeAvg10, 0}, {0, ioStrainFullAvg10}, {19.9, 9.9}, {0, 0}};
    for (std::size_t tick = 0; tick < std::size(ticks); ++tick) {
        machine->state.ioSomeAvg10 = ticks[tick].some;
        machine->state.ioFullAvg10 = ticks[tick].full;
        sampler.sample(1.0 + static_cast<double>(tick));
    }
    EXPECT_EQ(source->strainedAtSnapshots, (std::vector<bool>{false, false, true, true, false}));
    sampler.reset();
    EXPECT_FALSE(source->ioStrained) << "reset forgets the strain with the machine's figures";
}

// A kill that lands while the list is being taken is counted with the next tick, when its victim
// has left the list, and is never blamed on a process that ended before it.
TEST_F(SamplerTest, CountsKillsBeforeTakingTheProcessList) {
    auto counters = std::make_shared<testing::FakeKillCounterSource>();
    Sampler watching{source, grouper(), machine, KillWatch(counters)};
    RawProcess tail = testing::rawProcess(30, "/usr/bin/tail", 0, 50'000'000, "tail");
    RawProcess sleep = testing::rawProcess(31, "/usr/bin/sleep", 0, 108'000, "sleep");
    // Both share one cgroup, so its counter alone can't tell which of them was killed.
    tail.memoryCgroup = sleep.memoryCgroup = "/oom.scope";
    counters->units = {{"/oom.scope", 0}};
    source->processes = {tail, sleep};
    watching.sample(1.0);

    // sleep has ended by itself before the second tick, and this must not be taken for the kill.
    source->processes = {tail};
    // The sizes and the timing leave two candidates; the kernel's log names the victim.
    source->onSnapshot = [&] {
        counters->kernel = 1;
        counters->units["/oom.scope"] = 1;
        counters->logged = {{30, "tail"}};
    };
    EXPECT_TRUE(watching.sample(2.0).kills.empty()) << "the kill came after the counters' read";

    source->onSnapshot = nullptr;
    source->processes.clear();
    const Snapshot killed = watching.sample(3.0);
    // By now tail has gone too and the counter has moved from 0 to 1, so the report must name tail
    // with its 50 MB and not sleep.
    ASSERT_EQ(killed.kills.size(), 1u);
    EXPECT_EQ(killed.kills[0].displayName, "tail");
    EXPECT_EQ(killed.kills[0].memoryBytes, 50'000'000u);
}

TEST_F(SamplerTest, CarriesTheKillsSinceThePreviousTickAndForgetsThemOnReset) {
    auto counters = std::make_shared<testing::FakeKillCounterSource>();
    Sampler watching{source, grouper(), machine, KillWatch(counters)};
    setBusyCPU(0);
    watching.sample(1.0);
    source->processes.clear();
    counters->kernel = 1;
    const Snapshot killed = watching.sample(2.0);
    ASSERT_EQ(killed.kills.size(), 1u);
    EXPECT_EQ(killed.kills[0].displayName, "proc");
    EXPECT_EQ(killed.kills[0].memoryBytes, 4096u);

    setBusyCPU(0);
    watching.sample(3.0);
    watching.reset();
    // The list empties and the counter moves from 1 to 2, just as in the reported case above, but
    // the reset lies in between.
    source->processes.clear();
    counters->kernel = 2;
    EXPECT_TRUE(watching.sample(4.0).kills.empty()) << "nothing to compare with after a reset";
}

// A shell in an app's unit runs short jobs between ticks: the unit's counter has them all, once
// per unit and tick, and the app's row says how much went to processes already finished.
TEST_F(SamplerTest, AnAppIsCountedByItsUnitsCounterWithWhatFinishedBetweenTicks) {
    auto units = std::make_shared<testing::FakeUnitCpuSource>();
    auto apps = std::make_shared<testing::FakeAppInfoProvider>();
    apps->desktopApps["org.example.Busy"] = {"org.example.Busy.desktop", "Busy", "/e/b.desktop",
                                             std::nullopt};
    // The fourth argument is the kill watch, left out here; the fifth is the unit CPU source.
    Sampler counting{source, AppGrouper(1, 501, apps), machine, std::nullopt, units};
    const std::string unit = "0::/user.slice/app-gnome-org.example.Busy-3.scope";
    // The shell and an idle helper share one unit, so a counter read per process instead of per
    // unit would show up as extra reads and double the CPU.
    const auto tick = [&](uint64_t shellNanos, uint64_t unitNanos, double now) {
        RawProcess shell = testing::rawProcess(10, "/bin/sh", shellNanos);
        RawProcess helper = testing::rawProcess(11, "/bin/helper", 0);
        for (RawProcess* process : {&shell, &helper}) {
            process->appID = "org.example.Busy";
            process->cpuUnit = unit;
        }
        source->processes = {shell, helper};
        units->nanos[unit] = unitNanos;
        return counting.sample(now).entities.at(0);
    };
    EXPECT_EQ(tick(0, 5'000'000'000, 10.0).cpuPercent, 0.0) << "a unit's first tick gives 0";
    // 2 s: the shell 0.2 s of its own, the unit 1.8 s: 1.6 s in jobs that ended.
    const Entity busy = tick(200'000'000, 6'800'000'000, 12.0);
    // 1.8 s of 2 s is 90%, and the 1.6 s that no living member accounts for is 80%.
    EXPECT_DOUBLE_EQ(busy.cpuPercent, 90.0);
    EXPECT_DOUBLE_EQ(busy.finishedCpuPercent, 80.0);
    EXPECT_EQ(busy.members.size(), 2u);
    EXPECT_EQ(units->reads, (std::vector<std::string>{unit, unit})) << "once per unit and tick";

    counting.reset();
    EXPECT_EQ(tick(400'000'000, 9'000'000'000, 14.0).cpuPercent, 0.0) << "after a reset, afresh";
}

// An app's unit counts its disk for all its processes; a lone process counts its own bytes.
TEST_F(SamplerTest, DiskComesFromAnAppsUnitOnceAndFromALoneProcessItself) {
    auto disks = std::make_shared<testing::FakeUnitDiskSource>();
    auto apps = std::make_shared<testing::FakeAppInfoProvider>();
    apps->desktopApps["org.example.Disk"] = {"org.example.Disk.desktop", "Disk", "/e/d.desktop",
                                             std::nullopt};
    Sampler counting{source, AppGrouper(1, 501, apps), machine, std::nullopt, nullptr, disks};
    const std::string unit = "0::/user.slice/app-gnome-org.example.Disk-3.scope";
    // The member's own bytes grow at another pace than its unit's, so the rate tells which of the
    // two was used.
    const auto tick = [&](uint64_t memberBytes, uint64_t unitBytes, uint64_t loneBytes,
                          double now) {
        RawProcess writer = testing::rawProcess(10, "/bin/writer", 0);
        writer.appID = "org.example.Disk";
        writer.cpuUnit = unit;
        writer.diskBytes = memberBytes;
        RawProcess lone = testing::rawProcess(20, "/bin/lone", 0);
        lone.diskBytes = loneBytes;
        source->processes = {writer, lone};
        disks->bytes[unit] = unitBytes;
        return counting.sample(now).entities;
    };
    const auto rateOf = [](const std::vector<Entity>& entities, bool app) {
        for (const Entity& entity : entities) {
            if (entity.isApp() == app) return entity.diskBytesPerSecond;
        }
        // A missing row gives -1, which fails the checks; 0 would pass as a first tick.
        return -1.0;
    };
    const auto first = tick(1'000, 1'000'000, 5'000, 10.0);
    EXPECT_EQ(rateOf(first, true), 0.0) << "a unit's first tick gives 0";
    EXPECT_EQ(rateOf(first, false), 0.0) << "a process's first tick gives 0";
    // The unit grows by 2,000,000 bytes in 2 s, the lone process by 20,000. The writer's own count
    // would have given about 4.5 million per second.
    const auto second = tick(9'000'000, 3'000'000, 25'000, 12.0);
    EXPECT_DOUBLE_EQ(rateOf(second, true), 1'000'000.0) << "the unit's bytes, not the member's";
    EXPECT_DOUBLE_EQ(rateOf(second, false), 10'000.0);
    EXPECT_EQ(disks->reads, (std::vector<std::string>{unit, unit})) << "once per unit and tick";
}

}  // namespace
}  // namespace yipp
