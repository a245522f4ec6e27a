/*
 * Runs LinuxMachineStateSource over small made-up proc and sys trees, and once over the real
 * machine, and checks the MachineState that read() puts together. The source remembers the CPU
 * ticks of its previous read, so the order of writes, reads and reset() within a test matters.
 * Fixture files are rewritten between reads of one source to show that it looks at them afresh.
 */
#include "core/platform/linux/linux_machine_state_source.hpp"

#include <gtest/gtest.h>

#include "core/sampling/system_info.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

using testing::FixtureTree;

TEST(LinuxMachineStateSource, ReadsAStrainedFixtureMachine) {
    FixtureTree proc;
    FixtureTree sys;
    proc.write("pressure/memory", "some avg10=15.00 avg60=1 avg300=0 total=9\n");
    proc.write("meminfo", "MemTotal: 1000 kB\nMemAvailable: 100 kB\n");
    proc.write("stat", "cpu  100 0 0 900 0 0 0 0 0 0\nbtime 1\n");
    sys.write("class/thermal/thermal_zone0/temp", "45000\n");
    sys.write("class/thermal/thermal_zone0/trip_point_0_type", "active\n");
    sys.write("class/thermal/thermal_zone0/trip_point_0_temp", "70000\n");
    // This zone decides the thermal level: 92 degrees is past its passive trip at 90 but 18 short
    // of critical at 110, so serious. Zone 0, at 45 with an active trip at 70, is cool.
    sys.write("class/thermal/thermal_zone1/temp", "92000\n");
    sys.write("class/thermal/thermal_zone1/trip_point_0_type", "passive\n");
    sys.write("class/thermal/thermal_zone1/trip_point_0_temp", "90000\n");
    sys.write("class/thermal/thermal_zone1/trip_point_1_type", "critical\n");
    sys.write("class/thermal/thermal_zone1/trip_point_1_temp", "110000\n");
    sys.write("class/power_supply/BAT0/type", "Battery\n");
    sys.write("class/power_supply/BAT0/present", "1\n");
    sys.write("class/power_supply/BAT0/status", "Discharging\n");
    sys.write("class/power_supply/AC/type", "Mains\n");
    sys.write("class/power_supply/AC/online", "0\n");
    sys.write("firmware/acpi/platform_profile", "quiet\n");

    LinuxMachineStateSource source(proc.path(), sys.path());
    const MachineState first = source.read();
    EXPECT_EQ(first.memoryPressure, MemoryPressure::warning);
    EXPECT_EQ(first.thermal, ThermalLevel::serious);
    EXPECT_TRUE(first.onBattery);
    EXPECT_TRUE(first.lowPowerMode);
    EXPECT_EQ(first.cpuBusy, 0.0) << "the first read has nothing to compare with";
    EXPECT_GE(first.logicalCores, 1);
    EXPECT_GT(first.physicalMemory, 0u);

    // Busy ticks rise from 100 to 400 and idle ones from 900 to 1000, so 300 of the 400 new ticks
    // are busy: 0.75.
    proc.write("stat", "cpu  400 0 0 1000 0 0 0 0 0 0\n");
    EXPECT_DOUBLE_EQ(source.read().cpuBusy, 0.75);

    source.reset();
    // Had the ticks been kept, 100 busy of 200 new ones would give 0.5.
    proc.write("stat", "cpu  500 0 0 1100 0 0 0 0 0 0\n");
    EXPECT_EQ(source.read().cpuBusy, 0.0) << "reset forgets the previous ticks";

    // 4 degrees below the critical trip at 110 already counts as critical.
    sys.write("class/thermal/thermal_zone1/temp", "106000\n");
    EXPECT_EQ(source.read().thermal, ThermalLevel::critical);
}

TEST(LinuxMachineStateSource, EmptyOrMissingRootsGiveTheQuietState) {
    FixtureTree empty;
    for (const std::string& root : {empty.path(), std::string("/nonexistent/yipp")}) {
        SCOPED_TRACE(root);
        LinuxMachineStateSource source(root, root);
        const MachineState state = source.read();
        // Cores and memory depend on the machine, so they are copied from the state itself and
        // only the other fields are really compared.
        EXPECT_EQ(state, MachineState::calm(state.logicalCores, state.physicalMemory));
    }
}

TEST(LinuxMachineStateSource, PowerSaverFlagTurnsOnLowPowerMode) {
    FixtureTree empty;
    bool saver = false;
    // The lambda captures by reference, so the same source sees the flag change between reads. The
    // empty trees hold no platform profile that could decide instead.
    LinuxMachineStateSource source(empty.path(), empty.path(), [&] { return saver; });
    EXPECT_FALSE(source.read().lowPowerMode);
    saver = true;
    EXPECT_TRUE(source.read().lowPowerMode);
}

TEST(LinuxMachineStateSource, ReadsTheRealMachineQuietly) {
    LinuxMachineStateSource source;
    // Gives the second read some ticks to compare with.
    source.read();
    const MachineState state = source.read();
    EXPECT_GE(state.cpuBusy, 0.0);
    EXPECT_LE(state.cpuBusy, 1.0);
    EXPECT_EQ(state.physicalMemory, SystemInfo::physicalMemory());
}

}  // namespace
}  // namespace yipp
