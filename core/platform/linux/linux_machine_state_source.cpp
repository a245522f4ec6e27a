/*
 * Builds one MachineState per tick out of small kernel files and hands the judgement of pressure,
 * heat and power to linux_rules. A read first makes sure the layout is fresh, then passes it and
 * one shared text buffer through the single readings, each of which overwrites that buffer. Values
 * must therefore be parsed or copied out before the next file is read. CPU load and disk rate also
 * depend on counters kept between ticks, which have a lock of their own so that a reset need not
 * wait for file access.
 */
#include "core/platform/linux/linux_machine_state_source.hpp"

#include <chrono>

#include "core/platform/linux/text_fields.hpp"
#include "core/sampling/system_info.hpp"

namespace yipp {

namespace {

constexpr const char* thermalFolder = "class/thermal";
constexpr const char* powerFolder = "class/power_supply";
constexpr const char* platformProfile = "firmware/acpi/platform_profile";
constexpr const char* blockFolder = "block";
constexpr int maximumTripPoints = 32;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LinuxMachineStateSource::LinuxMachineStateSource(const std::string& procRoot,
                                                 const std::string& sysRoot,
                                                 std::function<bool()> powerSaverActive)
    : LinuxMachineStateSource(std::make_shared<RootedMachineFiles>(procRoot, sysRoot),
                              SharedMeminfo::fromProc(procRoot), std::move(powerSaverActive)) {}

LinuxMachineStateSource::LinuxMachineStateSource(std::shared_ptr<MachineFiles> files,
                                                 std::shared_ptr<SharedMeminfo> meminfo,
                                                 std::function<bool()> powerSaverActive,
                                                 std::function<double()> now)
    : files_(std::move(files)),
      meminfo_(std::move(meminfo)),
      powerSaverActive_(std::move(powerSaverActive)),
      now_(now ? std::move(now) : steadySeconds) {}

MachineState LinuxMachineStateSource::read() {
    // Held to the end because the reference from layout() points into layout_, which another read
    // could replace.
    std::lock_guard lock(readMutex_);
    std::string& text = text_;
    const Layout& machine = layout(text);
    MachineState state;
    state.memoryPressure = readMemoryPressure(text);
    state.thermal = readThermal(machine, text);
    state.onBattery = readOnBattery(text);
    state.lowPowerMode = readLowPowerMode(machine, text);
    state.cpuBusy = readCPUBusy(text);
    readIoPressure(text, state);
    state.diskBytesPerSecond = readDiskRate(machine, text);
    state.logicalCores = machine.onlineCores;
    state.physicalMemory = SystemInfo::physicalMemory();
    return state;
}

// Takes only cpuMutex_, so it can run while read() is busy with files. The layout stays, as it
// holds no counters.
void LinuxMachineStateSource::reset() {
    std::lock_guard lock(cpuMutex_);
    cpu_.reset();
    disk_.reset();
}

const LinuxMachineStateSource::Layout& LinuxMachineStateSource::layout(std::string& text) {
    const double now = now_();
    // Looked at anew on the first call, once 60 seconds have passed, or when the clock reads
    // earlier than the last look. With lookedAt at 100, a time of 159 keeps the layout, while 160
    // and 99 both renew it.
    if (!layout_ || now - layout_->lookedAt >= layoutLifetime || now < layout_->lookedAt) {
        layout_ = lookAtLayout(text);
        // Set after the assignment, which brings in a fresh Layout whose lookedAt is 0.
        layout_->lookedAt = now;
    }
    return *layout_;
}

LinuxMachineStateSource::Layout LinuxMachineStateSource::lookAtLayout(std::string& text) {
    Layout layout;
    for (const std::string& name : files_->list(Root::sys, thermalFolder, "")) {
        const std::string entry = std::string(thermalFolder) + "/" + name + "/";
        if (name.starts_with("thermal_zone")) {
            std::vector<linux_rules::TripPoint> trips;
            // Trip points are numbered from 0, and the first one without a type ends the search,
            // at 32 at the latest. A trip whose type is there but whose temperature can't be read
            // is left out, and the search goes on.
            for (int index = 0; index < maximumTripPoints; ++index) {
                const std::string trip = entry + "trip_point_" + std::to_string(index);
                std::string type = readWord(Root::sys, trip + "_type", text, Often::onceAMinute);
                if (type.empty()) break;
                if (auto temperature =
                        readInteger(Root::sys, trip + "_temp", text, Often::onceAMinute))
                    trips.push_back({std::move(type), *temperature});
            }
            // Both lists grow together, even for a zone without trips, because readThermal pairs
            // them by index.
            layout.zoneTemperatures.push_back(entry + "temp");
            layout.zoneTrips.push_back(std::move(trips));
        } else if (name.starts_with("cooling_device") &&
                   readWord(Root::sys, entry + "type", text, Often::onceAMinute) == "Processor") {
            layout.processorCoolingStates.push_back(entry + "cur_state");
        }
    }
    layout.disks = lookAtDisks();
    // Only whether the read succeeds counts here; the profile itself is read again on each tick.
    layout.hasPlatformProfile = files_->read(Root::sys, platformProfile, text);
    layout.onlineCores = files_->onlineCores();
    return layout;
}

MemoryPressure LinuxMachineStateSource::readMemoryPressure(std::string& text) {
    // Without a readable pressure file the rule still gets the memory figures, with nothing in
    // place of the pressure.
    const auto pressure = files_->readEveryTick(Root::proc, "pressure/memory", text)
                              ? procfs::parsePressure(text)
                              : std::nullopt;
    return linux_rules::memoryPressure(pressure, meminfo_->forMachineState());
}

ThermalLevel LinuxMachineStateSource::readThermal(const Layout& machine, std::string& text) {
    std::vector<linux_rules::ThermalZone> zones;
    for (std::size_t zone = 0; zone < machine.zoneTemperatures.size(); ++zone) {
        // A zone that can't be read now is left out of this tick only; its place in the layout
        // stays.
        if (auto temperature = readInteger(Root::sys, machine.zoneTemperatures[zone], text))
            zones.push_back({*temperature, machine.zoneTrips[zone]});
    }
    bool coolingActive = false;
    for (const std::string& state : machine.processorCoolingStates) {
        // Once one device is active the remaining files are not read: with states 0, 3 and 1 the
        // third is skipped. An unreadable state counts as 0.
        coolingActive = coolingActive || readInteger(Root::sys, state, text).value_or(0) > 0;
    }
    return linux_rules::thermalLevel(zones, coolingActive);
}

bool LinuxMachineStateSource::readOnBattery(std::string& text) {
    std::vector<linux_rules::PowerSupply> supplies;
    // Listed on every call and not kept in the layout, so a battery or adapter that comes or goes
    // shows at the next read.
    for (const std::string& name : files_->list(Root::sys, powerFolder, "")) {
        if (name.starts_with(".")) continue;
        const std::string supply = std::string(powerFolder) + "/" + name + "/";
        // Braces evaluate from left to right and each helper returns its own copy, so all five
        // reads can share one buffer.
        supplies.push_back({readWord(Root::sys, supply + "type", text),
                            readWord(Root::sys, supply + "scope", text),
                            readWord(Root::sys, supply + "status", text),
                            readFlag(Root::sys, supply + "present", text),
                            readFlag(Root::sys, supply + "online", text)});
    }
    return linux_rules::onBattery(supplies);
}

bool LinuxMachineStateSource::readLowPowerMode(const Layout& machine, std::string& text) {
    // The first test matters: calling an empty std::function throws. A yes here spares reading the
    // profile file.
    if (powerSaverActive_ && powerSaverActive_()) return true;
    return machine.hasPlatformProfile && files_->readEveryTick(Root::sys, platformProfile, text) &&
           linux_rules::isLowPowerProfile(text);
}

double LinuxMachineStateSource::readCPUBusy(std::string& text) {
    if (!files_->readEveryTick(Root::proc, "stat", text)) return 0;
    const auto ticks = procfs::parseHostTicks(text);
    if (!ticks) return 0;
    // Locked only after reading and parsing, so reset() never waits for the file.
    std::lock_guard lock(cpuMutex_);
    return cpu_.busy(ticks->busy, ticks->total);
}

void LinuxMachineStateSource::readIoPressure(std::string& text, MachineState& state) {
    if (!files_->readEveryTick(Root::proc, "pressure/io", text)) return;
    const auto pressure = procfs::parsePressure(text);
    if (!pressure) return;
    // On the early returns above, both fields keep the values the state was made with. A missing
    // "full" average becomes 0.
    state.ioSomeAvg10 = pressure->someAvg10;
    state.ioFullAvg10 = pressure->fullAvg10.value_or(0);
}

double LinuxMachineStateSource::readDiskRate(const Layout& machine, std::string& text) {
    if (!files_->readEveryTick(Root::proc, "diskstats", text)) return 0;
    const uint64_t bytes =
        linux_rules::countedDiskBytes(procfs::parseDiskstats(text), machine.disks);
    // Asked for again and not taken from layout(), so that the time lies close to the moment the
    // byte count was read.
    const double now = now_();
    std::lock_guard lock(cpuMutex_);
    return disk_.perSecond(bytes, now);
}

// The block devices with a "device" link: loop, zram, ram, device-mapper and md have none.
std::optional<linux_rules::PhysicalDisks> LinuxMachineStateSource::lookAtDisks() {
    const std::vector<std::string> names = files_->list(Root::sys, blockFolder, "");
    // Nothing listed gives no set at all, which the caller can tell from an empty set: block
    // devices exist, but none is physical.
    if (names.empty()) return std::nullopt;
    linux_rules::PhysicalDisks disks;
    for (const std::string& name : names) {
        if (name.starts_with(".")) continue;
        const std::string folder = std::string(blockFolder) + "/" + name;
        if (!files_->list(Root::sys, folder.c_str(), "device").empty()) disks.insert(name);
    }
    return disks;
}

bool LinuxMachineStateSource::readFile(Often often, Root root, const std::string& path,
                                       std::string& text) {
    return often == Often::everyTick ? files_->readEveryTick(root, path.c_str(), text)
                                     : files_->read(root, path.c_str(), text);
}

std::optional<int64_t> LinuxMachineStateSource::readInteger(Root root, const std::string& path,
                                                            std::string& text, Often often) {
    if (!readFile(often, root, path, text)) return std::nullopt;
    // Trimmed first because sysfs ends its values with a newline: "45000\n" becomes 45000. Text
    // that is no integer gives nothing.
    return linux_text::parseInteger<int64_t>(linux_text::trim(text));
}

std::string LinuxMachineStateSource::readWord(Root root, const std::string& path, std::string& text,
                                              Often often) {
    if (!readFile(often, root, path, text)) return {};
    return std::string(linux_text::trim(text));
}

// Keeps three answers apart: set, not set, and unknown when the file is missing or holds no
// number.
std::optional<bool> LinuxMachineStateSource::readFlag(Root root, const std::string& path,
                                                      std::string& text) {
    const auto value = readInteger(root, path, text);
    if (!value) return std::nullopt;
    return *value != 0;
}

}  // namespace yipp
