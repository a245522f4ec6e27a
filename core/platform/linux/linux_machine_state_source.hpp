#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "core/platform/linux/machine_rules.hpp"
#include "core/platform/linux/proc_directory.hpp"
#include "core/sampling/host_cpu_calculator.hpp"
#include "core/sampling/machine_state_source.hpp"

namespace yipp {

// The machine state from /proc and /sys. Every missing or odd file gives the quiet value.
class LinuxMachineStateSource : public MachineStateSource {
public:
    // `powerSaverActive` reports the desktop's power-saver profile; it must be safe to call
    // from the sampler's thread. An empty callable means "not active".
    LinuxMachineStateSource(const std::string& procRoot = "/proc",
                            const std::string& sysRoot = "/sys",
                            std::function<bool()> powerSaverActive = {});

    MachineState read() override;
    void reset() override;

private:
    MemoryPressure readMemoryPressure(std::string& text) const;
    ThermalLevel readThermal(std::string& text) const;
    bool readOnBattery(std::string& text) const;
    bool readLowPowerMode(std::string& text) const;
    double readCPUBusy(std::string& text);

    std::vector<linux_rules::ThermalZone> readThermalZones(std::string& text) const;
    bool processorCoolingActive(std::string& text) const;

    ProcDirectory proc_;
    ProcDirectory sys_;
    std::function<bool()> powerSaverActive_;

    std::mutex cpuMutex_;  // held only around the arithmetic, never across a read
    HostCPUCalculator cpu_;
};

}  // namespace yipp
