#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "core/platform/linux/machine_rules.hpp"
#include "core/platform/linux/proc_directory.hpp"
#include "core/sampling/counter_rate.hpp"
#include "core/sampling/host_cpu_calculator.hpp"
#include "core/sampling/machine_state_source.hpp"

namespace yipp {

// The machine state from /proc and /sys. Every missing or odd file gives the quiet value.
class LinuxMachineStateSource : public MachineStateSource {
public:
    // `powerSaverActive` reports the desktop's power-saver profile; it must be safe to call
    // from the sampler's thread. An empty callable means "not active". `uptime` gives seconds
    // on a monotonic clock, for the disk's rate; empty means the system's.
    LinuxMachineStateSource(const std::string& procRoot = "/proc",
                            const std::string& sysRoot = "/sys",
                            std::function<bool()> powerSaverActive = {},
                            std::function<double()> uptime = {});

    MachineState read() override;
    void reset() override;

private:
    MemoryPressure readMemoryPressure(std::string& text) const;
    ThermalLevel readThermal(std::string& text) const;
    bool readOnBattery(std::string& text) const;
    bool readLowPowerMode(std::string& text) const;
    double readCPUBusy(std::string& text);
    void readIoPressure(std::string& text, MachineState& state) const;
    double readDiskRate(std::string& text);
    std::optional<linux_rules::BlockDevices> readBlockDevices() const;

    std::vector<linux_rules::ThermalZone> readThermalZones(std::string& text) const;
    bool processorCoolingActive(std::string& text) const;

    ProcDirectory proc_;
    ProcDirectory sys_;
    std::function<bool()> powerSaverActive_;
    std::function<double()> uptime_;

    std::mutex countersMutex_;  // held only around the arithmetic, never across a read
    HostCPUCalculator cpu_;
    CounterRate disk_;
    std::optional<linux_rules::BlockDevices> blockDevices_;
    std::optional<double> blockDevicesReadAt_;
};

}  // namespace yipp
