/*
 * Checks integers before they become enum values, giving nothing outside 0 to 2 for pressure or 0
 * to 3 for the thermal level, and builds a default state.
 */
#include "core/sampling/machine_state.hpp"

namespace yipp {

std::optional<MemoryPressure> memoryPressureFromInt(int64_t value) {
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<MemoryPressure>(value);
}

std::optional<ThermalLevel> thermalLevelFromInt(int64_t value) {
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<ThermalLevel>(value);
}

// Sets only the core count and memory size; the other fields keep their defaults.
MachineState MachineState::calm(int cores, uint64_t memory) {
    MachineState state;
    state.logicalCores = cores;
    state.physicalMemory = memory;
    return state;
}

}  // namespace yipp
