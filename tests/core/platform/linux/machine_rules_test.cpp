/*
 * Pins down the thresholds that turn parsed kernel readings into a memory pressure, a thermal
 * level and the two power answers. The rules are called with plain values and no files, so most
 * behaviour is laid out as table rows, many of them exactly on a threshold or just beside it.
 * Where nothing could be read, the rules answer with the calm state.
 */
#include "core/platform/linux/machine_rules.hpp"

#include <gtest/gtest.h>

namespace yipp::linux_rules {
namespace {

using procfs::Meminfo;
using procfs::Pressure;

// A pressure reading decides by its stall shares: 10% full is critical, 10% some is a warning.
// Only without one does the share of available memory decide, together with the swap that is left.
TEST(MemoryPressureRule, FromPressureStallAndMeminfo) {
    struct Case {
        const char* name;
        std::optional<Pressure> pressure;
        std::optional<Meminfo> meminfo;
        MemoryPressure expected;
    };
    // 30% available leaves the decision to the stall; 50% is just enough to overrule even a stall
    // of 90%.
    const Meminfo tight{1000, 300, 0, 0};
    const Meminfo roomy{1000, 500, 0, 0};
    // In the rows without PSI, 100 of 1000 is 10% available: critical with no swap or with 100 of
    // 1000 swap free, but only a warning with 500 free. At 200 it is still a warning, at 210
    // normal.
    const Case cases[] = {
        {"quiet stall", Pressure{2.0, 0.5}, tight, MemoryPressure::normal},
        {"some at 10%", Pressure{10.0, 0.0}, tight, MemoryPressure::warning},
        {"full at 10%", Pressure{40.0, 10.0}, tight, MemoryPressure::critical},
        {"no full line", Pressure{40.0, std::nullopt}, tight, MemoryPressure::warning},
        {"half the memory free wins", Pressure{90.0, 90.0}, roomy, MemoryPressure::normal},
        {"stall without meminfo", Pressure{0.0, 12.0}, std::nullopt, MemoryPressure::critical},
        {"no PSI: 10% free, no swap", std::nullopt, Meminfo{1000, 100, 0, 0},
         MemoryPressure::critical},
        {"no PSI: 10% free, swap left", std::nullopt, Meminfo{1000, 100, 1000, 500},
         MemoryPressure::warning},
        {"no PSI: 10% free, swap gone", std::nullopt, Meminfo{1000, 100, 1000, 100},
         MemoryPressure::critical},
        {"no PSI: 20% free", std::nullopt, Meminfo{1000, 200, 0, 0}, MemoryPressure::warning},
        {"no PSI: 21% free", std::nullopt, Meminfo{1000, 210, 0, 0}, MemoryPressure::normal},
        {"nothing readable", std::nullopt, std::nullopt, MemoryPressure::normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memoryPressure(c.pressure, c.meminfo), c.expected);
    }
}

TEST(ThermalRule, WorstZoneDecides) {
    struct Case {
        const char* name;
        std::vector<ThermalZone> zones;
        // Throttling alone raises the level to serious, even at 30 degrees.
        bool cooling;
        ThermalLevel expected;
    };
    // Temperatures are in thousandths of a degree Celsius. The active trips are out of order on
    // purpose of the "lowest active trip" row: 50000 counts although 60000 comes first.
    const std::vector<TripPoint> laptop{
        {"active", 60000}, {"active", 50000}, {"passive", 90000}, {"critical", 105000}};
    // Margins count before a trip is reached: 80000 is 10000 below passive, so fair, and 100000 is
    // 5000 below critical, so critical, while 95000 is only serious. Trips at or below zero are
    // skipped; otherwise a zone at 30000 would be past a critical trip of -273000.
    const Case cases[] = {
        {"no zones", {}, false, ThermalLevel::nominal},
        {"cool", {{40000, laptop}}, false, ThermalLevel::nominal},
        {"lowest active trip", {{50000, laptop}}, false, ThermalLevel::fair},
        {"within 10 of passive", {{80000, {{"passive", 90000}}}}, false, ThermalLevel::fair},
        {"at passive", {{90000, laptop}}, false, ThermalLevel::serious},
        {"within 5 of critical", {{100000, laptop}}, false, ThermalLevel::critical},
        {"at hot", {{70000, {{"hot", 70000}}}}, false, ThermalLevel::critical},
        {"processor throttled", {{30000, laptop}}, true, ThermalLevel::serious},
        {"one hot zone among cool ones",
         {{30000, laptop}, {95000, laptop}},
         false,
         ThermalLevel::serious},
        {"unused zero trips",
         {{30000, {{"active", 0}, {"critical", -273000}}}},
         false,
         ThermalLevel::nominal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thermalLevel(c.zones, c.cooling), c.expected);
    }
}

TEST(PowerRule, OnBatteryOnlyWhenASystemBatteryDischargesWithoutExternalPower) {
    // The fields are type, scope, status, present and online; the last two are optional because a
    // supply may not report them.
    const PowerSupply discharging{"Battery", "", "Discharging", true, std::nullopt};
    const PowerSupply mainsOnline{"Mains", "", "", std::nullopt, true};
    const PowerSupply mainsOffline{"Mains", "", "", std::nullopt, false};
    // The "Device" scope marks the battery of a peripheral, which says nothing about what powers
    // the machine.
    const PowerSupply mouse{"Battery", "Device", "Discharging", true, std::nullopt};
    const PowerSupply absent{"Battery", "", "Discharging", false, std::nullopt};
    const PowerSupply usbOnline{"USB", "", "", std::nullopt, true};
    struct Case {
        const char* name;
        std::vector<PowerSupply> supplies;
        bool expected;
    };
    // An online supply, mains or USB, outweighs a battery that reports discharging.
    const Case cases[] = {
        {"no supplies", {}, false},
        {"discharging, mains offline", {discharging, mainsOffline}, true},
        {"discharging while mains online", {discharging, mainsOnline}, false},
        {"discharging while USB online", {discharging, usbOnline}, false},
        {"only a mouse battery", {mouse}, false},
        {"battery not present", {absent}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(onBattery(c.supplies), c.expected);
    }
}

TEST(PowerRule, LowPowerProfiles) {
    // The profile is recognised with or without the newline that ends a sysfs value.
    EXPECT_TRUE(isLowPowerProfile("quiet\n"));
    EXPECT_TRUE(isLowPowerProfile("low-power"));
    EXPECT_FALSE(isLowPowerProfile("balanced\n"));
    EXPECT_FALSE(isLowPowerProfile(""));
}

}  // namespace
}  // namespace yipp::linux_rules
