#include "core/sampling/machine_state.hpp"

#include <unistd.h>

namespace yipp {

std::optional<MemoryPressure> memoryPressureFromInt(int64_t value) {
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<MemoryPressure>(value);
}

std::optional<ThermalLevel> thermalLevelFromInt(int64_t value) {
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<ThermalLevel>(value);
}

MachineState MachineState::calm(int cores, uint64_t memory) {
    MachineState state;
    state.logicalCores = cores;
    state.physicalMemory = memory;
    return state;
}

namespace SystemInfo {

uint64_t physicalMemory() {
    static const uint64_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0
                   ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                   : uint64_t{0};
    }();
    return bytes;
}

int logicalCores() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace SystemInfo

}  // namespace yipp
