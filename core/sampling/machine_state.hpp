#pragma once

#include <cstdint>
#include <optional>

namespace yipp {

// Memory pressure, ordered by severity and stored as its integer value.
enum class MemoryPressure : int { normal = 0, warning = 1, critical = 2 };

// Thermal state, ordered by severity and stored as its integer value.
enum class ThermalLevel : int { nominal = 0, fair = 1, serious = 2, critical = 3 };

constexpr auto operator<=>(MemoryPressure a, MemoryPressure b) {
    return static_cast<int>(a) <=> static_cast<int>(b);
}
constexpr auto operator<=>(ThermalLevel a, ThermalLevel b) {
    return static_cast<int>(a) <=> static_cast<int>(b);
}

// I/O strain: the share of the last 10 s in which some, or all, runnable tasks waited for I/O
// (the kernel's pressure avg10), percent. Tuned on a virtual disk: four small synchronous
// writers pass the first after about 7 s and the second after about 3 s, and drop below them
// some 12 s after they stop; a one-second burst of 1.5 GB passes neither, nor does a build.
inline constexpr double ioStrainSomeAvg10 = 20;
inline constexpr double ioStrainFullAvg10 = 10;

// Decoding from a stored integer; values outside the range do not decode.
std::optional<MemoryPressure> memoryPressureFromInt(int64_t value);
std::optional<ThermalLevel> thermalLevelFromInt(int64_t value);

// The machine-wide picture of one tick.
struct MachineState {
    MemoryPressure memoryPressure = MemoryPressure::normal;
    ThermalLevel thermal = ThermalLevel::nominal;
    bool onBattery = false;
    bool lowPowerMode = false;
    double cpuBusy = 0;           // fraction of all CPU time busy since the last read, 0–1
    int logicalCores = 1;         // logical processors
    uint64_t physicalMemory = 0;  // bytes
    // Share of the last 10 s in which some, or all, runnable tasks waited for I/O; percent.
    double ioSomeAvg10 = 0;
    double ioFullAvg10 = 0;
    double diskBytesPerSecond = 0;  // read and written by the whole disks since the last read

    // The quiet state with the given core count and memory size.
    static MachineState calm(int cores, uint64_t memory);

    // Whether the I/O pressure is at or over the bars above, the limits' defaults.
    bool ioStrainedAtDefaultBars() const {
        return ioSomeAvg10 >= ioStrainSomeAvg10 || ioFullAvg10 >= ioStrainFullAvg10;
    }

    friend bool operator==(const MachineState&, const MachineState&) = default;
};

}  // namespace yipp
