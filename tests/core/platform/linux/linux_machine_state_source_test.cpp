/*
 * Checks how LinuxMachineStateSource turns proc and sys files into one MachineState of pressure,
 * heat, power, CPU and disk load. Fixture trees check the values, and a CountingMachineFiles
 * checks how often each file is read. CPU and disk figures come from the difference between two
 * reads of growing counters, so a source needs one read as a baseline, and reset() drops it. The
 * clock, the power-saver flag and the meminfo loader can be passed in, so the tests move them by
 * hand.
 */
#include "core/platform/linux/linux_machine_state_source.hpp"

#include <gtest/gtest.h>

#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/system_info.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/counting_machine_files.hpp"

namespace yipp {
namespace {

using testing::FixtureTree;

TEST(LinuxMachineStateSource, ReadsAStrainedFixtureMachine) {
    FixtureTree proc;
    FixtureTree sys;
    // An avg10 of 15.00 with a tenth of the memory available (100 of 1000 kB) has to come out as a
    // warning.
    proc.write("pressure/memory", "some avg10=15.00 avg60=1 avg300=0 total=9\n");
    proc.write("meminfo", "MemTotal: 1000 kB\nMemAvailable: 100 kB\n");
    proc.write("stat", "cpu  100 0 0 900 0 0 0 0 0 0\nbtime 1\n");
    // Temperatures are in thousandths of a degree. Zone 0 is far below its trip point; zone 1, at
    // 92000, is past its passive trip of 90000 but short of the critical 110000. The worse zone
    // decides, giving serious.
    sys.write("class/thermal/thermal_zone0/temp", "45000\n");
    sys.write("class/thermal/thermal_zone0/trip_point_0_type", "active\n");
    sys.write("class/thermal/thermal_zone0/trip_point_0_temp", "70000\n");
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

    // Busy ticks grow by 300 and idle ticks by 100 since the first read, so 300 / 400 = 0.75.
    proc.write("stat", "cpu  400 0 0 1000 0 0 0 0 0 0\n");
    EXPECT_DOUBLE_EQ(source.read().cpuBusy, 0.75);

    source.reset();
    // Against the previous ticks this would be 100 busy of 200, or 0.5; zero shows that the
    // baseline is gone and this read sets a new one.
    proc.write("stat", "cpu  500 0 0 1100 0 0 0 0 0 0\n");
    EXPECT_EQ(source.read().cpuBusy, 0.0) << "reset forgets the previous ticks";

    // Still under the critical trip of 110000, but 106000 already counts as critical.
    sys.write("class/thermal/thermal_zone1/temp", "106000\n");
    EXPECT_EQ(source.read().thermal, ThermalLevel::critical);
}

TEST(LinuxMachineStateSource, ReadsIoPressureAndTheWholeDisksRate) {
    FixtureTree proc;
    FixtureTree sys;
    proc.write("pressure/io",
               "some avg10=31.50 avg60=9 avg300=2 total=9\n"
               "full avg10=6.25 avg60=3 avg300=1 total=7\n");
    // Writes one line each for a disk, its partition and a loop device; the varying number is the
    // count of sectors read. The partition repeats the disk's count, so adding it in would double
    // the rate.
    const auto diskstats = [&](uint64_t vdaSectors, uint64_t loopSectors) {
        const std::string rest = " 0 0 0 0 0 0 0 0 0 0 0\n";
        proc.write("diskstats", " 254 0 vda 1 0 " + std::to_string(vdaSectors) + " 0 1 0 0" + rest +
                                    " 254 1 vda1 1 0 " + std::to_string(vdaSectors) + " 0 1 0 0" +
                                    rest + "   7 0 loop0 1 0 " + std::to_string(loopSectors) +
                                    " 0 1 0 0" + rest);
    };
    sys.write("block/vda/device/vendor", "0x1af4\n");  // a virtio disk
    sys.write("block/loop0/ro", "0\n");                // no device behind it
    double uptime = 100;
    LinuxMachineStateSource source(std::make_shared<RootedMachineFiles>(proc.path(), sys.path()),
                                   SharedMeminfo::fromProc(proc.path()), {},
                                   [&] { return uptime; });

    diskstats(1000, 0);
    const MachineState first = source.read();
    EXPECT_EQ(first.ioSomeAvg10, 31.5);
    EXPECT_EQ(first.ioFullAvg10, 6.25);
    EXPECT_EQ(first.diskBytesPerSecond, 0.0) << "the first read has nothing to compare with";

    diskstats(1000 + 20480, 999999);  // 10 MiB on the disk in 2 s; the loop device is left out
    uptime += 2;
    // Sectors in diskstats are 512 bytes whatever the disk: 20480 * 512 / 2 s = 5242880 bytes a
    // second.
    EXPECT_DOUBLE_EQ(source.read().diskBytesPerSecond, 20480.0 * 512 / 2);

    source.reset();
    diskstats(900000, 0);
    uptime += 5;
    EXPECT_EQ(source.read().diskBytesPerSecond, 0.0) << "reset forgets the previous count";
}

TEST(LinuxMachineStateSource, EmptyOrMissingRootsGiveTheQuietState) {
    FixtureTree empty;
    for (const std::string& root : {empty.path(), std::string("/nonexistent/yipp")}) {
        SCOPED_TRACE(root);
        LinuxMachineStateSource source(root, root);
        const MachineState state = source.read();
        // Cores and memory differ from host to host, so the expected state borrows them from the
        // result; only the other fields are really compared.
        EXPECT_EQ(state, MachineState::calm(state.logicalCores, state.physicalMemory));
    }
}

TEST(LinuxMachineStateSource, PowerSaverFlagTurnsOnLowPowerMode) {
    FixtureTree empty;
    bool saver = false;
    LinuxMachineStateSource source(empty.path(), empty.path(), [&] { return saver; });
    EXPECT_FALSE(source.read().lowPowerMode);
    // The callback is asked again on the next read, so the change shows without a new source.
    saver = true;
    EXPECT_TRUE(source.read().lowPowerMode);
}

TEST(LinuxMachineStateSource, ReadsTheRealMachineQuietly) {
    LinuxMachineStateSource source;
    source.read();
    // The second read is the one tested, as the first has no CPU baseline and would give 0.0
    // whatever the load.
    const MachineState state = source.read();
    EXPECT_GE(state.cpuBusy, 0.0);
    EXPECT_LE(state.cpuBusy, 1.0);
    EXPECT_EQ(state.physicalMemory, SystemInfo::physicalMemory());
}

}  // namespace
}  // namespace yipp

namespace yipp {
namespace {

using Root = MachineFiles::Root;
using testing::CountingMachineFiles;

// A machine with one hot zone, a processor cooling device and no platform profile.
std::shared_ptr<CountingMachineFiles> countedMachine() {
    // The zone is past its passive trip point, so reads give serious. No diskstats, pressure or
    // power supply is put in, yet attempts to read them are counted all the same.
    auto files = std::make_shared<CountingMachineFiles>();
    files->put(Root::proc, "stat", "cpu  100 0 0 900 0 0 0 0 0 0\n");
    files->put(Root::sys, "class/thermal/thermal_zone0/temp", "92000\n");
    files->put(Root::sys, "class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
    files->put(Root::sys, "class/thermal/thermal_zone0/trip_point_0_temp", "90000\n");
    files->put(Root::sys, "class/thermal/cooling_device0/type", "Processor\n");
    files->put(Root::sys, "class/thermal/cooling_device0/cur_state", "0\n");
    files->put(Root::sys, "block/vda/device/vendor", "0x1af4\n");
    return files;
}

TEST(LinuxMachineStateSource, WhatCannotChangeIsLookedAtOnceAMinute) {
    auto files = countedMachine();
    double now = 100;
    int meminfoReads = 0;
    // Counts the calls and reports failure, which must not stop the source from asking again on
    // the next tick.
    auto meminfo = std::make_shared<SharedMeminfo>([&](std::string&) {
        ++meminfoReads;
        return false;
    });
    LinuxMachineStateSource source(files, meminfo, {}, [&] { return now; });
    // Ticks run from 100 to 155, all within a minute of the first; the loop leaves now at 160, a
    // full minute after it.
    for (int tick = 0; tick < 12; ++tick, now += 5) {
        EXPECT_EQ(source.read().thermal, ThermalLevel::serious);
    }
    EXPECT_EQ(files->listings["class/thermal"], 1);
    EXPECT_EQ(files->readsOf(Root::sys, "firmware/acpi/platform_profile"), 1);
    EXPECT_EQ(files->readsOf(Root::sys, "class/thermal/thermal_zone0/trip_point_0_temp"), 1);
    EXPECT_EQ(files->readsOf(Root::sys, "class/thermal/cooling_device0/type"), 1);
    EXPECT_EQ(files->coreLooks, 1);
    EXPECT_EQ(files->listings["block"], 1) << "the disks are looked for once a minute";
    EXPECT_EQ(files->listings["block/vda"], 1);
    // What changes is read every tick, each file once.
    EXPECT_EQ(files->readsOf(Root::sys, "class/thermal/thermal_zone0/temp"), 12);
    EXPECT_EQ(files->readsOf(Root::sys, "class/thermal/cooling_device0/cur_state"), 12);
    EXPECT_EQ(files->readsOf(Root::proc, "stat"), 12);
    EXPECT_EQ(files->readsOf(Root::proc, "diskstats"), 12);
    EXPECT_EQ(files->readsOf(Root::proc, "pressure/io"), 12);
    EXPECT_EQ(files->listings["class/power_supply"], 12);
    EXPECT_EQ(meminfoReads, 12);

    // A minute on, a new zone, a platform profile and a processor more are seen.
    files->put(Root::sys, "class/thermal/thermal_zone1/temp", "40000\n");
    files->put(Root::sys, "firmware/acpi/platform_profile", "low-power\n");
    files->cores = 6;
    // This read comes at 160, so the folders are listed again, and the new zone's temperature is
    // read within the same tick.
    const MachineState later = source.read();
    EXPECT_EQ(files->listings["class/thermal"], 2);
    EXPECT_EQ(files->readsOf(Root::sys, "class/thermal/thermal_zone1/temp"), 1);
    EXPECT_TRUE(later.lowPowerMode);
    EXPECT_EQ(later.logicalCores, 6);
}

TEST(LinuxMachineStateSource, MeminfoIsReadOnceATickForTheProcessPassAndTheMachine) {
    FixtureTree proc;
    proc.write("stat", "cpu  1 1 1 1 1 1 1 1 0 0\nbtime 1000\n");
    proc.write("20/stat",
               "20 (app) S 1 1 1 0 -1 4194304 0 0 0 0 150 50 0 0 20 0 1 0 100 0 300 0\n");
    proc.write("20/statm", "900 300 100 1 0 100 0\n");
    proc.write("20/status", "Name:\tapp\nUid:\t0\t0\t0\t0\nVmSwap:\t 8 kB\n");
    int meminfoReads = 0;
    // One SharedMeminfo serves both sources, so this counter covers the reads made for either.
    auto meminfo = std::make_shared<SharedMeminfo>([&](std::string& text) {
        ++meminfoReads;
        text = "MemTotal: 1000 kB\nMemAvailable: 900 kB\nSwapTotal: 100 kB\nSwapFree: 50 kB\n";
        return true;
    });
    ProcfsProcessSource processes(proc.path(), ::getuid(), 0, meminfo);
    LinuxMachineStateSource machine(countedMachine(), meminfo, {}, [] { return 0.0; });

    // A new process's memory needs to know whether swap is in use: the pass reads the file.
    ASSERT_EQ(processes.snapshot().size(), 1u);
    machine.read();
    EXPECT_EQ(meminfoReads, 1) << "the machine takes what the pass read";
    // Nothing the pass needs now: the machine reads it alone.
    ASSERT_EQ(processes.snapshot().size(), 1u);
    // The first machine read used up the reading of the first pass, so this one has to load a new
    // one.
    machine.read();
    EXPECT_EQ(meminfoReads, 2);
    // A machine read with no pass before it never takes a tick-old reading.
    machine.read();
    EXPECT_EQ(meminfoReads, 3);
}

}  // namespace
}  // namespace yipp
