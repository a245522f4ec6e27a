#include "core/sampling/sampler.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_app_info_provider.hpp"
#include "tests/fakes/fake_kill_counter_source.hpp"
#include "tests/fakes/fake_machine_state_source.hpp"
#include "tests/fakes/fake_process_source.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::rawProcess;

class SamplerTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::FakeProcessSource> source =
        std::make_shared<testing::FakeProcessSource>();
    std::shared_ptr<testing::FakeMachineStateSource> machine =
        std::make_shared<testing::FakeMachineStateSource>();
    Sampler sampler{source, AppGrouper(1, 501, std::make_shared<testing::FakeAppInfoProvider>()),
                    machine};

    void setCPU(uint64_t nanos) {
        source->processes = {rawProcess(10, "/usr/bin/busy", nanos, 4096)};
    }
};

TEST_F(SamplerTest, FirstSampleHasZeroCPUAndTheSecondHasRealFigures) {
    setCPU(0);
    const Snapshot first = sampler.sample(10.0);
    ASSERT_EQ(first.entities.size(), 1u);
    EXPECT_EQ(first.entities[0].cpuPercent, 0.0);
    EXPECT_EQ(first.entities[0].memoryBytes, 4096u);
    EXPECT_EQ(first.machine, machine->state);

    setCPU(2'000'000'000);
    EXPECT_DOUBLE_EQ(sampler.sample(12.0).entities.at(0).cpuPercent, 100.0);
}

TEST_F(SamplerTest, ResetStartsCPUAfreshAndResetsTheMachineSource) {
    setCPU(0);
    sampler.sample(1.0);
    sampler.reset();
    EXPECT_EQ(machine->resetCalls, 1);
    setCPU(1'000'000'000);
    EXPECT_EQ(sampler.sample(2.0).entities.at(0).cpuPercent, 0.0);
    setCPU(1'500'000'000);
    EXPECT_DOUBLE_EQ(sampler.sample(3.0).entities.at(0).cpuPercent, 50.0);
}

TEST_F(SamplerTest, ReadsTheMachineAfterTheProcesses) {
    std::vector<std::string> calls;
    source->onSnapshot = [&] { calls.push_back("snapshot"); };
    machine->onRead = [&] { calls.push_back("read"); };
    sampler.sample(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"snapshot", "read"}));
}

// A kill that lands while the list is being taken is counted with the next tick, when its victim
// has left the list, and is never blamed on a process that ended before it.
TEST_F(SamplerTest, CountsKillsBeforeTakingTheProcessList) {
    auto counters = std::make_shared<testing::FakeKillCounterSource>();
    Sampler watching{source, AppGrouper(1, 501, std::make_shared<testing::FakeAppInfoProvider>()),
                     machine, KillWatch(counters)};
    RawProcess tail = rawProcess(30, "/usr/bin/tail", 0, 50'000'000, "tail");
    RawProcess sleep = rawProcess(31, "/usr/bin/sleep", 0, 108'000, "sleep");
    tail.memoryCgroup = sleep.memoryCgroup = "/oom.scope";
    counters->units = {{"/oom.scope", 0}};
    source->processes = {tail, sleep};
    watching.sample(1.0);

    source->processes = {tail};
    source->onSnapshot = [&] {
        counters->kernel = 1;
        counters->units["/oom.scope"] = 1;
    };
    EXPECT_TRUE(watching.sample(2.0).kills.empty()) << "the kill came after the counters' read";

    source->onSnapshot = nullptr;
    source->processes.clear();
    const Snapshot killed = watching.sample(3.0);
    ASSERT_EQ(killed.kills.size(), 1u);
    EXPECT_EQ(killed.kills[0].displayName, "tail");
    EXPECT_EQ(killed.kills[0].memoryBytes, 50'000'000u);
}

TEST_F(SamplerTest, CarriesTheKillsSinceThePreviousTickAndForgetsThemOnReset) {
    auto counters = std::make_shared<testing::FakeKillCounterSource>();
    Sampler watching{source, AppGrouper(1, 501, std::make_shared<testing::FakeAppInfoProvider>()),
                     machine, KillWatch(counters)};
    setCPU(0);
    watching.sample(1.0);
    source->processes.clear();
    counters->kernel = 1;
    const Snapshot killed = watching.sample(2.0);
    ASSERT_EQ(killed.kills.size(), 1u);
    EXPECT_EQ(killed.kills[0].displayName, "proc");
    EXPECT_EQ(killed.kills[0].memoryBytes, 4096u);

    setCPU(0);
    watching.sample(3.0);
    watching.reset();
    source->processes.clear();
    counters->kernel = 2;
    EXPECT_TRUE(watching.sample(4.0).kills.empty()) << "nothing to compare with after a reset";
}

}  // namespace
}  // namespace yipp
