#include "core/sampling/sampler.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_kill_counter_source.hpp"
#include "tests/fakes/sampler_over_fakes.hpp"

namespace yipp {
namespace {

class SamplerTest : public ::testing::Test, protected testing::SamplerOverFakes {};

TEST_F(SamplerTest, FirstSampleHasZeroCPUAndTheSecondHasRealFigures) {
    setBusyCPU(0);
    const Snapshot first = sampler.sample(10.0);
    ASSERT_EQ(first.entities.size(), 1u);
    EXPECT_EQ(first.entities[0].cpuPercent, 0.0);
    EXPECT_EQ(first.entities[0].memoryBytes, 4096u);
    EXPECT_EQ(first.machine, machine->state);

    setBusyCPU(2'000'000'000);
    EXPECT_DOUBLE_EQ(sampler.sample(12.0).entities.at(0).cpuPercent, 100.0);
}

TEST_F(SamplerTest, ResetStartsCPUAfreshAndResetsTheMachineSource) {
    setBusyCPU(0);
    sampler.sample(1.0);
    sampler.reset();
    EXPECT_EQ(machine->resetCalls, 1);
    setBusyCPU(1'000'000'000);
    EXPECT_EQ(sampler.sample(2.0).entities.at(0).cpuPercent, 0.0);
    setBusyCPU(1'500'000'000);
    EXPECT_DOUBLE_EQ(sampler.sample(3.0).entities.at(0).cpuPercent, 50.0);
}

TEST_F(SamplerTest, ReadsTheMachineAfterTheProcesses) {
    std::vector<std::string> calls;
    source->onSnapshot = [&] { calls.push_back("snapshot"); };
    machine->onRead = [&] { calls.push_back("read"); };
    sampler.sample(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"snapshot", "read"}));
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
    source->processes.clear();
    counters->kernel = 2;
    EXPECT_TRUE(watching.sample(4.0).kills.empty()) << "nothing to compare with after a reset";
}

}  // namespace
}  // namespace yipp
