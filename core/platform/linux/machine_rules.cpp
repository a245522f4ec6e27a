/*
 * Turns parsed Linux readings into memory, heat and battery verdicts and picks the disks whose
 * bytes count. The functions keep no state and read no files, so a result depends on the arguments
 * alone. Memory pressure goes by stall figures where given and by free amounts otherwise; the
 * thermal level is the maximum over the zones; the disk total asks the filter about each device
 * before adding its bytes.
 */
#include "core/platform/linux/machine_rules.hpp"

#include <algorithm>
#include <initializer_list>

#include "core/platform/linux/text_fields.hpp"

namespace yipp::linux_rules {

namespace {

constexpr double stallPercentLimit = 10.0;

// Multiplies both sides rather than dividing, so no fraction is lost: 1 of 9 at 10 percent
// compares 100 with 90 and is false.
bool atMostPercentOf(uint64_t part, uint64_t whole, uint64_t percent) {
    return part * 100 <= whole * percent;
}

MemoryPressure fromMeminfo(const procfs::Meminfo& info) {
    const bool swapNearlyGone =
        info.swapTotal == 0 || atMostPercentOf(info.swapFree, info.swapTotal, 10);
    // Critical needs both to run short: 8% of memory available with half the swap free is only a
    // warning.
    if (atMostPercentOf(info.memAvailable, info.memTotal, 10) && swapNearlyGone) {
        return MemoryPressure::critical;
    }
    if (atMostPercentOf(info.memAvailable, info.memTotal, 20)) return MemoryPressure::warning;
    return MemoryPressure::normal;
}

// Each trip can only raise the level, so their order does not matter. With a passive trip at
// 95000, a zone at 85000 is fair and one at 95000 serious; a critical trip at 105000 already
// counts from 100000.
ThermalLevel zoneLevel(const ThermalZone& zone) {
    const int64_t t = zone.temperature;
    std::optional<int64_t> lowestActive;
    ThermalLevel level = ThermalLevel::nominal;
    const auto raise = [&](ThermalLevel candidate) { level = std::max(level, candidate); };
    for (const TripPoint& trip : zone.trips) {
        // Firmware marks unused trips with zero or negative temperatures.
        if (trip.temperature <= 0) continue;
        if (trip.type == "hot" && t >= trip.temperature) raise(ThermalLevel::critical);
        if (trip.type == "critical" && t >= trip.temperature - 5000) raise(ThermalLevel::critical);
        if (trip.type == "passive" && t >= trip.temperature) raise(ThermalLevel::serious);
        if (trip.type == "passive" && t >= trip.temperature - 10000) raise(ThermalLevel::fair);
        if (trip.type == "active") {
            lowestActive = std::min(lowestActive.value_or(trip.temperature), trip.temperature);
        }
    }
    if (lowestActive && t >= *lowestActive) raise(ThermalLevel::fair);
    return level;
}

}  // namespace

MemoryPressure memoryPressure(const std::optional<procfs::Pressure>& pressure,
                              const std::optional<procfs::Meminfo>& meminfo) {
    if (!pressure) return meminfo ? fromMeminfo(*meminfo) : MemoryPressure::normal;
    // Half the memory available settles it before the stall figures are looked at, so stalls on a
    // machine with 8 of 16 GiB available still give normal.
    if (meminfo && meminfo->memAvailable * 2 >= meminfo->memTotal) return MemoryPressure::normal;
    if (pressure->fullAvg10.value_or(0) >= stallPercentLimit) return MemoryPressure::critical;
    if (pressure->someAvg10 >= stallPercentLimit) return MemoryPressure::warning;
    return MemoryPressure::normal;
}

ThermalLevel thermalLevel(const std::vector<ThermalZone>& zones, bool processorCoolingActive) {
    ThermalLevel worst = processorCoolingActive ? ThermalLevel::serious : ThermalLevel::nominal;
    // Taking the maximum needs ThermalLevel's enumerators to ascend with severity.
    for (const ThermalZone& zone : zones) worst = std::max(worst, zoneLevel(zone));
    return worst;
}

bool onBattery(const std::vector<PowerSupply>& supplies) {
    bool discharging = false;
    bool externalPower = false;
    for (const PowerSupply& supply : supplies) {
        // A battery without a "present" file counts as present, while a supply without an "online"
        // file counts as offline.
        if (supply.type == "Battery" && supply.present.value_or(true) && supply.scope != "Device" &&
            supply.status == "Discharging") {
            discharging = true;
        }
        if ((supply.type == "Mains" || supply.type == "USB") && supply.online.value_or(false)) {
            externalPower = true;
        }
    }
    return discharging && !externalPower;
}

bool isLowPowerProfile(std::string_view platformProfile) {
    const auto profile = linux_text::trim(platformProfile);
    return profile == "low-power" || profile == "quiet";
}

namespace {

bool endsWithDigit(std::string_view name) {
    return !name.empty() && name.back() >= '0' && name.back() <= '9';
}

bool startsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

// "sda1", "vdb2", "nvme0n1p3", "mmcblk0p1"; not "nvme0n1", "mmcblk0" or "sda".
bool namesPartition(std::string_view name) {
    if (!endsWithDigit(name)) return false;
    if (startsWithAny(name, {"nvme", "mmcblk"})) {
        // In "nvme0n1p3" the last "p" has "nvme0n1", ending in a digit, before it and only digits
        // after it, so it is a partition; "nvme0n1" has no "p" and is a whole disk.
        const auto p = name.find_last_of('p');
        return p != std::string_view::npos && p > 0 && p + 1 < name.size() &&
               endsWithDigit(name.substr(0, p)) &&
               name.find_first_not_of("0123456789", p + 1) == std::string_view::npos;
    }
    return startsWithAny(name, {"sd", "hd", "vd", "xvd"});
}

}  // namespace

bool isCountedDisk(std::string_view name, const std::optional<PhysicalDisks>& sysBlock) {
    // A given set decides alone, even when it is empty; the name rules below apply only without
    // one.
    if (sysBlock) return sysBlock->contains(std::string(name));
    return !namesPartition(name) &&
           !startsWithAny(name, {"loop", "ram", "zram", "dm-", "md", "nbd"});
}

uint64_t countedDiskBytes(const std::vector<procfs::DiskCounters>& disks,
                          const std::optional<PhysicalDisks>& sysBlock) {
    uint64_t bytes = 0;
    for (const procfs::DiskCounters& disk : disks) {
        if (isCountedDisk(disk.name, sysBlock)) bytes += disk.bytes();
    }
    return bytes;
}

}  // namespace yipp::linux_rules
