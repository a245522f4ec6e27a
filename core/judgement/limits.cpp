/*
 * Selects, scales and stores the limits that decide when an entity uses too much. Thresholds are
 * kept in readable units (percent, fraction of memory, MB/s), and thresholdValue turns them into
 * percent, bytes or bytes per second. The JSON functions write every member but require only the
 * CPU and memory limits when reading, so a sparser object still loads, with the balanced values in
 * the gaps.
 */
#include "core/judgement/limits.hpp"

#include "core/common/json_decoding.hpp"

namespace yipp {

namespace {

// A member that may be absent or null; any other non-matching value fails the read.
bool isAbsent(const nlohmann::json& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null();
}

double numberOr(const nlohmann::json& object, std::string_view key, double fallback) {
    return isAbsent(object, key) ? fallback : requireNumber(object, key);
}

}  // namespace

// The reference points into this object and must not outlive it; taken from a temporary Limits, it
// dangles once the full expression ends.
const Limit& Limits::operator[](Resource resource) const {
    switch (resource) {
        case Resource::cpu:
            return cpu;
        case Resource::memory:
            return memory;
        case Resource::disk:
            return disk;
    }
    return cpu;
}

// Calling this on limits that are already fed multiplies by the factor a second time, so start
// from the unfed ones.
Limits Limits::fed(Bowl bowl) const {
    Limits copy = *this;
    copy.memory.threshold *= factor(bowl);
    return copy;
}

double Limits::thresholdValue(Resource resource, uint64_t physicalMemory) const {
    switch (resource) {
        case Resource::cpu:
            return cpu.threshold;
        case Resource::memory:
            // With 16,000,000,000 bytes of physical memory, a threshold of 0.15 becomes
            // 2,400,000,000 bytes.
            return memory.threshold * static_cast<double>(physicalMemory);
        case Resource::disk:
            return disk.threshold * bytesPerMegabyte;
    }
    return cpu.threshold;
}

void to_json(nlohmann::json& json, const Limit& limit) {
    json = {{"threshold", limit.threshold}, {"window", limit.window}};
}

void from_json(const nlohmann::json& json, Limit& limit) {
    const nlohmann::json& object = requireObject(json, "Limit");
    limit = Limit{requireNumber(object, "threshold"), requireNumber(object, "window")};
}

void to_json(nlohmann::json& json, const Limits& limits) {
    json = {{"cpu", limits.cpu},
            {"memory", limits.memory},
            {"memoryStrainAt", static_cast<int>(limits.memoryStrainAt)},
            {"cpuStrainThermal", static_cast<int>(limits.cpuStrainThermal)},
            {"cpuStrainBusy", limits.cpuStrainBusy},
            {"cpuShare", limits.cpuShare},
            {"runawayWindow", limits.runawayWindow},
            {"disk", limits.disk},
            {"ioStrainSome", limits.ioStrainSome},
            {"ioStrainFull", limits.ioStrainFull}};
}

void from_json(const nlohmann::json& json, Limits& limits) {
    const nlohmann::json& object = requireObject(json, "Limits");
    const Limits defaults;
    Limits read(requireMember(object, "cpu").get<Limit>(),
                requireMember(object, "memory").get<Limit>());
    // The range 0 to 2 belongs with the unchecked dereference: memoryPressureFromInt must return a
    // value for each code the range lets through. The thermal level below follows the same rule
    // with 0 to 3.
    if (!isAbsent(object, "memoryStrainAt")) {
        read.memoryStrainAt =
            *memoryPressureFromInt(requireInteger(object, "memoryStrainAt", 0, 2));
    }
    if (!isAbsent(object, "cpuStrainThermal")) {
        read.cpuStrainThermal =
            *thermalLevelFromInt(requireInteger(object, "cpuStrainThermal", 0, 3));
    }
    read.cpuStrainBusy = numberOr(object, "cpuStrainBusy", defaults.cpuStrainBusy);
    read.cpuShare = numberOr(object, "cpuShare", defaults.cpuShare);
    read.runawayWindow = numberOr(object, "runawayWindow", defaults.runawayWindow);
    // Files from before the disk was watched have neither the limit nor its strain.
    if (!isAbsent(object, "disk")) read.disk = requireMember(object, "disk").get<Limit>();
    read.ioStrainSome = numberOr(object, "ioStrainSome", defaults.ioStrainSome);
    read.ioStrainFull = numberOr(object, "ioStrainFull", defaults.ioStrainFull);
    // Assigned last, so a throw from any read above leaves the caller's limits as they were.
    limits = read;
}

}  // namespace yipp
