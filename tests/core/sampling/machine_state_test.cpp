/*
 * Checks the pieces that describe the machine at a tick: the busy fraction worked out from two
 * tick counts, the calm MachineState, the ordering and integer decoding of the pressure and
 * thermal levels, and figures read from the real host. The calculator keeps the last counts it was
 * given, so a first call, or one after reset, has nothing to compare with and gives 0.
 */
#include "core/sampling/machine_state.hpp"

#include <gtest/gtest.h>

#include "core/sampling/host_cpu_calculator.hpp"
#include "core/sampling/system_info.hpp"

namespace yipp {
namespace {

TEST(HostCPUCalculator, BusyFractionFromTickDeltas) {
    struct Case {
        const char* name;
        uint64_t busy;
        uint64_t total;
        double expected;
    };
    const Case cases[] = {
        {"half busy", 150, 1100, 0.5},
        {"total did not move", 150, 1000, 0.0},
        {"busy went backwards", 90, 1100, 0.0},
        {"never above one", 400, 1100, 1.0},
    };
    // Each case starts from the base (100, 1000). Half busy is (150 - 100) / (1100 - 1000) = 0.5;
    // a busy count of 400 would give 300 / 100 = 3 and is cut to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostCPUCalculator calculator;
        EXPECT_EQ(calculator.busy(100, 1000), 0.0) << "first call";
        EXPECT_DOUBLE_EQ(calculator.busy(c.busy, c.total), c.expected);
    }
}

TEST(HostCPUCalculator, StoresCountsEvenWhenTheResultIsZeroAndResetForgets) {
    HostCPUCalculator calculator;
    calculator.busy(100, 1000);
    calculator.busy(90, 1100);  // went backwards: 0, but (90, 1100) is the new base
    // (140 - 90) / (1200 - 1100) = 0.5. With the old base (100, 1000) still in place this would be
    // 40 / 200 = 0.2.
    EXPECT_DOUBLE_EQ(calculator.busy(140, 1200), 0.5);
    calculator.reset();
    EXPECT_EQ(calculator.busy(1000, 5000), 0.0);
}

TEST(MachineState, CalmIsQuietButForCoresAndMemory) {
    MachineState expected;
    expected.logicalCores = 8;
    expected.physicalMemory = 8'589'934'592ULL;
    EXPECT_EQ(MachineState::calm(8, 8'589'934'592ULL), expected);
    EXPECT_EQ(expected.memoryPressure, MemoryPressure::normal);
    EXPECT_EQ(expected.thermal, ThermalLevel::nominal);
    EXPECT_FALSE(expected.onBattery || expected.lowPowerMode);
    EXPECT_EQ(expected.cpuBusy, 0.0);
}

TEST(MachineState, LevelsAreOrderedAndDecodeOnlyInRange) {
    EXPECT_LT(MemoryPressure::normal, MemoryPressure::warning);
    EXPECT_LT(MemoryPressure::warning, MemoryPressure::critical);
    EXPECT_LT(ThermalLevel::fair, ThermalLevel::serious);
    // The highest valid values are 2 for memory pressure and 3 for the thermal level; one beyond
    // gives nullopt, not the nearest level.
    EXPECT_EQ(memoryPressureFromInt(2), MemoryPressure::critical);
    EXPECT_EQ(memoryPressureFromInt(3), std::nullopt);
    EXPECT_EQ(memoryPressureFromInt(-1), std::nullopt);
    EXPECT_EQ(thermalLevelFromInt(3), ThermalLevel::critical);
    EXPECT_EQ(thermalLevelFromInt(4), std::nullopt);
}

TEST(SystemInfo, PhysicalMemoryIsReadOnceAndPlausible) {
    EXPECT_GT(SystemInfo::physicalMemory(), 64ULL << 20);
    EXPECT_EQ(SystemInfo::physicalMemory(), SystemInfo::physicalMemory());
    EXPECT_GE(SystemInfo::logicalCores(), 1);
}

}  // namespace
}  // namespace yipp
