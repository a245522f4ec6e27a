/*
 * Checks how cumulative CPU nanoseconds become a percentage of one core. The calculator keeps the
 * last readings and clock value between calls, so the order of calls matters: the first sight of a
 * process only sets its baseline and gives 0, and a later call measures growth against it.
 */
#include "core/sampling/cpu_calculator.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::rawProcess;

struct CPUCase {
    const char* name;
    uint64_t firstNanos;
    uint64_t secondNanos;
    double elapsed;  // seconds
    double expectedPercent;
};

class CPUCalculatorCases : public ::testing::TestWithParam<CPUCase> {};

TEST_P(CPUCalculatorCases, SecondCallMeasuresTheDelta) {
    const CPUCase& c = GetParam();
    CPUCalculator calculator;
    const auto first = calculator.samples({rawProcess(10, "/bin/a", c.firstNanos)}, 100.0);
    EXPECT_EQ(first.at(0).cpuPercent, 0.0);
    const auto second =
        calculator.samples({rawProcess(10, "/bin/a", c.secondNanos)}, 100.0 + c.elapsed);
    EXPECT_DOUBLE_EQ(second.at(0).cpuPercent, c.expectedPercent);
}

// The percentage is growth over elapsed time, with no upper clamp: 3'000'001'000 - 1'000 is 3 s of
// CPU in 2 s, or 150. Time or a counter that does not advance gives 0, never a negative value or a
// division by zero.
INSTANTIATE_TEST_SUITE_P(
    Table, CPUCalculatorCases,
    ::testing::Values(CPUCase{"halfCore", 0, 500'000'000, 1.0, 50.0},
                      CPUCase{"oneAndAHalfCores", 1'000, 3'000'001'000, 2.0, 150.0},
                      CPUCase{"fourCoresNoClamp", 0, 4'000'000'000, 1.0, 400.0},
                      CPUCase{"clockDidNotMove", 0, 500'000'000, 0.0, 0.0},
                      CPUCase{"clockWentBack", 0, 500'000'000, -1.0, 0.0},
                      CPUCase{"counterWentBack", 900'000'000, 100'000'000, 1.0, 0.0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The drop to 100 becomes the new baseline, so the third call sees exactly 250'000'000 ns in 1 s,
// or 25 percent.
TEST(CPUCalculator, MeasuresFromTheSmallerValueAfterACounterWentBack) {
    CPUCalculator calculator;
    calculator.samples({rawProcess(10, "/bin/a", 900)}, 1.0);
    calculator.samples({rawProcess(10, "/bin/a", 100)}, 2.0);
    const auto third = calculator.samples({rawProcess(10, "/bin/a", 250'000'100)}, 3.0);
    EXPECT_DOUBLE_EQ(third.at(0).cpuPercent, 25.0);
}

TEST(CPUCalculator, AReusedPidIsANewProcess) {
    CPUCalculator calculator;
    RawProcess old = rawProcess(10, "/bin/a", 100);
    RawProcess reused = rawProcess(10, "/bin/b", 900'000'000);
    // The start time is part of the identity, so one microsecond makes pid 10 a different process.
    // Matched by pid alone, it would show almost 90 percent.
    reused.identity.startMicros += 1;
    calculator.samples({old}, 1.0);
    EXPECT_EQ(calculator.samples({reused}, 2.0).at(0).cpuPercent, 0.0);
}

// Without the reset, the call at 2.0 would already report 50. It sets a new baseline instead, and
// the next call measures from there.
TEST(CPUCalculator, ResetMakesTheNextCallAFirstCall) {
    CPUCalculator calculator;
    calculator.samples({rawProcess(10, "/bin/a", 0)}, 1.0);
    calculator.reset();
    EXPECT_EQ(calculator.samples({rawProcess(10, "/bin/a", 500'000'000)}, 2.0).at(0).cpuPercent,
              0.0);
    EXPECT_DOUBLE_EQ(
        calculator.samples({rawProcess(10, "/bin/a", 1'000'000'000)}, 3.0).at(0).cpuPercent, 50.0);
}

TEST(CPUCalculator, VanishedProcessesDropOutAndAnEmptyTickStillMovesTheClock) {
    CPUCalculator calculator;
    calculator.samples({rawProcess(10, "/bin/a", 0)}, 1.0);
    EXPECT_TRUE(calculator.samples({}, 2.0).empty());
    // The reading of pid 10 was forgotten by the empty tick.
    EXPECT_EQ(calculator.samples({rawProcess(10, "/bin/a", 500'000'000)}, 3.0).at(0).cpuPercent,
              0.0);
}

TEST(CPUCalculator, KeepsTheRecordsInOrder) {
    CPUCalculator calculator;
    const auto samples =
        calculator.samples({rawProcess(3, "/c"), rawProcess(1, "/a"), rawProcess(2, "/b")}, 1.0);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].process.pid(), 3);
    EXPECT_EQ(samples[1].process.pid(), 1);
    EXPECT_EQ(samples[2].process.pid(), 2);
}

}  // namespace
}  // namespace yipp
