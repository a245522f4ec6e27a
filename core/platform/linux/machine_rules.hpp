#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/platform/linux/disk_parsers.hpp"
#include "core/platform/linux/proc_parsers.hpp"
#include "core/sampling/machine_state.hpp"

// Pure rules that turn Linux readings into the machine state's vocabulary.
namespace yipp::linux_rules {

// PSI when the kernel has it, else the meminfo levels; plenty of free memory is always normal.
MemoryPressure memoryPressure(const std::optional<procfs::Pressure>& pressure,
                              const std::optional<procfs::Meminfo>& meminfo);

struct TripPoint {
    std::string type;         // "critical", "hot", "passive", "active"
    int64_t temperature = 0;  // milli-°C
};

struct ThermalZone {
    int64_t temperature = 0;  // milli-°C
    std::vector<TripPoint> trips;
};

// The worst zone decides; an active processor cooling device means the CPU is being throttled.
ThermalLevel thermalLevel(const std::vector<ThermalZone>& zones, bool processorCoolingActive);

struct PowerSupply {
    std::string type;             // "Battery", "Mains", "USB", …
    std::string scope;            // "Device" for a mouse or headset battery
    std::string status;           // "Discharging", "Charging", …
    std::optional<bool> present;  // absent when the file is missing
    std::optional<bool> online;
};

// On battery: a system battery discharges and no mains or USB supply is online.
bool onBattery(const std::vector<PowerSupply>& supplies);

// The firmware's platform profile names a power-saving setting.
bool isLowPowerProfile(std::string_view platformProfile);

// The whole disks that hardware backs: the /sys/block entries with a "device" link.
using PhysicalDisks = std::unordered_set<std::string>;

// A device whose bytes the machine's disk figure counts: a whole disk, neither a partition
// (its disk counts it already) nor a virtual device (loop, zram, ram, device-mapper, md), whose
// bytes are memory or land on a disk that counts them too. Without /sys/block the name decides.
bool isCountedDisk(std::string_view name, const std::optional<PhysicalDisks>& sysBlock);
// Bytes read and written by the counted disks.
uint64_t countedDiskBytes(const std::vector<procfs::DiskCounters>& disks,
                          const std::optional<PhysicalDisks>& sysBlock);

}  // namespace yipp::linux_rules
