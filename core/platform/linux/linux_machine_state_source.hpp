#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/linux/machine_files.hpp"
#include "core/platform/linux/machine_rules.hpp"
#include "core/platform/linux/shared_meminfo.hpp"
#include "core/sampling/counter_rate.hpp"
#include "core/sampling/host_cpu_calculator.hpp"
#include "core/sampling/machine_state_source.hpp"

namespace yipp {

// The machine state from /proc and /sys. Every missing or odd file gives the quiet value.
// Each file is read once a tick; what the machine is made of (its thermal zones and their trip
// points, its processor cooling devices, whether it has a platform profile, the processors
// online) is looked at again only once a minute.
class LinuxMachineStateSource : public MachineStateSource {
public:
    // `powerSaverActive` reports the desktop's power-saver profile; it must be safe to call
    // from the sampler's thread. An empty callable means "not active".
    LinuxMachineStateSource(const std::string& procRoot = "/proc",
                            const std::string& sysRoot = "/sys",
                            std::function<bool()> powerSaverActive = {});
    // `meminfo` is shared with the process source, so the file is read once a tick for both;
    // `now` is seconds on a monotonic clock (by default the steady clock).
    LinuxMachineStateSource(std::shared_ptr<MachineFiles> files,
                            std::shared_ptr<SharedMeminfo> meminfo,
                            std::function<bool()> powerSaverActive,
                            std::function<double()> now = {});

    MachineState read() override;
    void reset() override;

    static constexpr double layoutLifetime = 60;  // seconds

private:
    using Root = MachineFiles::Root;
    struct Layout {
        std::vector<std::string> zoneTemperatures;  // the temperature file of each zone
        std::vector<std::vector<linux_rules::TripPoint>> zoneTrips;  // the same zones' trips
        std::vector<std::string> processorCoolingStates;  // cur_state of each processor device
        std::optional<linux_rules::PhysicalDisks> disks;  // none without /sys/block
        bool hasPlatformProfile = false;
        int onlineCores = 1;
        double lookedAt = 0;  // seconds
    };

    const Layout& layout(std::string& text);
    Layout lookAtLayout(std::string& text);
    MemoryPressure readMemoryPressure(std::string& text);
    ThermalLevel readThermal(const Layout& layout, std::string& text);
    bool readOnBattery(std::string& text);
    bool readLowPowerMode(const Layout& layout, std::string& text);
    double readCPUBusy(std::string& text);
    void readIoPressure(std::string& text, MachineState& state);
    double readDiskRate(const Layout& layout, std::string& text);
    std::optional<linux_rules::PhysicalDisks> lookAtDisks();

    // How often a file is read: the layout's files once a minute, the readings every tick
    // (those may stay open between reads).
    enum class Often { onceAMinute, everyTick };
    bool readFile(Often often, Root root, const std::string& path, std::string& text);
    std::optional<int64_t> readInteger(Root root, const std::string& path, std::string& text,
                                       Often often = Often::everyTick);
    std::string readWord(Root root, const std::string& path, std::string& text,
                         Often often = Often::everyTick);
    std::optional<bool> readFlag(Root root, const std::string& path, std::string& text);

    std::shared_ptr<MachineFiles> files_;
    std::shared_ptr<SharedMeminfo> meminfo_;
    std::function<bool()> powerSaverActive_;
    std::function<double()> now_;

    std::mutex readMutex_;  // one read at a time: the layout and the buffer are shared
    std::optional<Layout> layout_;
    std::string text_;

    std::mutex cpuMutex_;  // held only around the arithmetic, never across a read
    HostCPUCalculator cpu_;
    CounterRate disk_;
};

}  // namespace yipp
