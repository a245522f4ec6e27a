#include "core/platform/linux/linux_machine_state_source.hpp"

#include <chrono>

#include "core/platform/linux/text_fields.hpp"
#include "core/sampling/system_info.hpp"

namespace yipp {

namespace {

constexpr const char* thermalFolder = "class/thermal";
constexpr const char* powerFolder = "class/power_supply";
constexpr int maximumTripPoints = 32;
constexpr const char* blockFolder = "block";
constexpr double blockDevicesLifetime = 60;  // seconds

double systemUptime() {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<int64_t> readInteger(const ProcDirectory& root, const std::string& path,
                                   std::string& text) {
    if (!root.read(path.c_str(), text)) return std::nullopt;
    return linux_text::parseInteger<int64_t>(linux_text::trim(text));
}

std::string readWord(const ProcDirectory& root, const std::string& path, std::string& text) {
    if (!root.read(path.c_str(), text)) return {};
    return std::string(linux_text::trim(text));
}

std::optional<bool> readFlag(const ProcDirectory& root, const std::string& path,
                             std::string& text) {
    const auto value = readInteger(root, path, text);
    if (!value) return std::nullopt;
    return *value != 0;
}

}  // namespace

LinuxMachineStateSource::LinuxMachineStateSource(const std::string& procRoot,
                                                 const std::string& sysRoot,
                                                 std::function<bool()> powerSaverActive,
                                                 std::function<double()> uptime)
    : proc_(procRoot),
      sys_(sysRoot),
      powerSaverActive_(std::move(powerSaverActive)),
      uptime_(uptime ? std::move(uptime) : std::function<double()>(systemUptime)) {}

MachineState LinuxMachineStateSource::read() {
    std::string text;
    MachineState state;
    state.memoryPressure = readMemoryPressure(text);
    state.thermal = readThermal(text);
    state.onBattery = readOnBattery(text);
    state.lowPowerMode = readLowPowerMode(text);
    state.cpuBusy = readCPUBusy(text);
    readIoPressure(text, state);
    state.diskBytesPerSecond = readDiskRate(text);
    state.logicalCores = SystemInfo::logicalCores();
    state.physicalMemory = SystemInfo::physicalMemory();
    return state;
}

void LinuxMachineStateSource::reset() {
    std::lock_guard lock(countersMutex_);
    cpu_.reset();
    disk_.reset();
    blockDevicesReadAt_.reset();
}

MemoryPressure LinuxMachineStateSource::readMemoryPressure(std::string& text) const {
    const auto pressure =
        proc_.read("pressure/memory", text) ? procfs::parsePressure(text) : std::nullopt;
    const auto meminfo = proc_.read("meminfo", text) ? procfs::parseMeminfo(text) : std::nullopt;
    return linux_rules::memoryPressure(pressure, meminfo);
}

ThermalLevel LinuxMachineStateSource::readThermal(std::string& text) const {
    return linux_rules::thermalLevel(readThermalZones(text), processorCoolingActive(text));
}

std::vector<linux_rules::ThermalZone> LinuxMachineStateSource::readThermalZones(
    std::string& text) const {
    std::vector<linux_rules::ThermalZone> zones;
    for (const std::string& name : sys_.entriesStartingWith(thermalFolder, "thermal_zone")) {
        const std::string zone = std::string(thermalFolder) + "/" + name + "/";
        const auto temperature = readInteger(sys_, zone + "temp", text);
        if (!temperature) continue;
        linux_rules::ThermalZone reading{*temperature, {}};
        for (int index = 0; index < maximumTripPoints; ++index) {
            const std::string trip = zone + "trip_point_" + std::to_string(index);
            std::string type = readWord(sys_, trip + "_type", text);
            if (type.empty()) break;
            if (auto tripTemperature = readInteger(sys_, trip + "_temp", text)) {
                reading.trips.push_back({std::move(type), *tripTemperature});
            }
        }
        zones.push_back(std::move(reading));
    }
    return zones;
}

bool LinuxMachineStateSource::processorCoolingActive(std::string& text) const {
    for (const std::string& name : sys_.entriesStartingWith(thermalFolder, "cooling_device")) {
        const std::string device = std::string(thermalFolder) + "/" + name + "/";
        if (readWord(sys_, device + "type", text) != "Processor") continue;
        if (readInteger(sys_, device + "cur_state", text).value_or(0) > 0) return true;
    }
    return false;
}

bool LinuxMachineStateSource::readOnBattery(std::string& text) const {
    std::vector<linux_rules::PowerSupply> supplies;
    for (const std::string& name : sys_.entriesStartingWith(powerFolder, "")) {
        if (name.starts_with(".")) continue;
        const std::string supply = std::string(powerFolder) + "/" + name + "/";
        supplies.push_back(
            {readWord(sys_, supply + "type", text), readWord(sys_, supply + "scope", text),
             readWord(sys_, supply + "status", text), readFlag(sys_, supply + "present", text),
             readFlag(sys_, supply + "online", text)});
    }
    return linux_rules::onBattery(supplies);
}

bool LinuxMachineStateSource::readLowPowerMode(std::string& text) const {
    if (powerSaverActive_ && powerSaverActive_()) return true;
    return sys_.read("firmware/acpi/platform_profile", text) &&
           linux_rules::isLowPowerProfile(text);
}

double LinuxMachineStateSource::readCPUBusy(std::string& text) {
    if (!proc_.read("stat", text)) return 0;
    const auto ticks = procfs::parseHostTicks(text);
    if (!ticks) return 0;
    std::lock_guard lock(countersMutex_);
    return cpu_.busy(ticks->busy, ticks->total);
}

void LinuxMachineStateSource::readIoPressure(std::string& text, MachineState& state) const {
    if (!proc_.read("pressure/io", text)) return;
    const auto pressure = procfs::parsePressure(text);
    if (!pressure) return;
    state.ioSomeAvg10 = pressure->someAvg10;
    state.ioFullAvg10 = pressure->fullAvg10.value_or(0);
}

double LinuxMachineStateSource::readDiskRate(std::string& text) {
    if (!proc_.read("diskstats", text)) return 0;
    const double now = uptime_();
    std::lock_guard lock(countersMutex_);
    // Disks come and go rarely; listing them every tick would cost more than the counters.
    if (!blockDevicesReadAt_ || now - *blockDevicesReadAt_ >= blockDevicesLifetime) {
        blockDevices_ = readBlockDevices();
        blockDevicesReadAt_ = now;
    }
    const uint64_t bytes =
        linux_rules::countedDiskBytes(procfs::parseDiskstats(text), blockDevices_);
    return disk_.perSecond(bytes, now);
}

std::optional<linux_rules::BlockDevices> LinuxMachineStateSource::readBlockDevices() const {
    const std::vector<std::string> names = sys_.entriesStartingWith(blockFolder, "");
    if (names.empty()) return std::nullopt;
    linux_rules::BlockDevices devices;
    for (const std::string& name : names) {
        if (name.starts_with(".")) continue;
        const std::string path = std::string(blockFolder) + "/" + name;
        devices.emplace(name, sys_.readLink(path.c_str()).value_or(""));
    }
    return devices;
}

}  // namespace yipp
