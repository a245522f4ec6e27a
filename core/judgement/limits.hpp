#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/judgement/bowl.hpp"
#include "core/sampling/machine_state.hpp"
#include "core/sampling/resource.hpp"

namespace yipp {

// A disk limit's threshold is in megabytes (10^6 bytes) per second.
inline constexpr double bytesPerMegabyte = 1e6;

// One threshold with the over-limit time after which a breach is complete.
struct Limit {
    // CPU: percent of one core; memory: fraction of physical memory; disk: MB/s
    double threshold = 0;
    double window = 0;  // seconds

    friend bool operator==(const Limit&, const Limit&) = default;
};

// The complete rule set of one judgement.
struct Limits {
    Limit cpu{100, 180};
    Limit memory{0.15, 300};
    Limit disk{50, 180};
    MemoryPressure memoryStrainAt = MemoryPressure::critical;
    ThermalLevel cpuStrainThermal = ThermalLevel::serious;
    double cpuStrainBusy = 0.75;  // host busy fraction, 0–1
    double cpuShare = 0.33;       // fraction of the CPU in use that one entity must hold
    double runawayWindow = 600;   // seconds
    double ioStrainSome = ioStrainSomeAvg10;  // percent; 0 sets I/O strain aside
    double ioStrainFull = ioStrainFullAvg10;  // percent

    // The balanced preset.
    Limits() = default;
    // The two limits with the balanced strain settings.
    Limits(Limit cpu_, Limit memory_) : cpu(cpu_), memory(memory_) {}
    Limits(Limit cpu_, Limit memory_, MemoryPressure memoryStrainAt_,
           ThermalLevel cpuStrainThermal_, double cpuStrainBusy_, double cpuShare_,
           double runawayWindow_)
        : cpu(cpu_),
          memory(memory_),
          memoryStrainAt(memoryStrainAt_),
          cpuStrainThermal(cpuStrainThermal_),
          cpuStrainBusy(cpuStrainBusy_),
          cpuShare(cpuShare_),
          runawayWindow(runawayWindow_) {}

    const Limit& operator[](Resource resource) const;

    // A copy whose memory threshold is scaled by the bowl; nothing else changes.
    Limits fed(Bowl bowl) const;

    // Memory: bytes; CPU: percent of one core; disk: bytes per second.
    double thresholdValue(Resource resource, uint64_t physicalMemory) const;

    friend bool operator==(const Limits&, const Limits&) = default;
};

// Decoding throws DecodingError; the disk limit and the strain members may be absent or null.
void to_json(nlohmann::json& json, const Limit& limit);
void from_json(const nlohmann::json& json, Limit& limit);
void to_json(nlohmann::json& json, const Limits& limits);
void from_json(const nlohmann::json& json, Limits& limits);

}  // namespace yipp
