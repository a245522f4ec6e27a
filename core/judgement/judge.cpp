/*
 * Decides from one tick's readings whether the machine is strained and whether an entity is to
 * blame for it. The caller first gets the machine's state from `strain` and passes it to
 * `verdicts`, which picks the rules for the resource. Nothing is remembered between calls: each
 * verdict names a reason and a window in seconds, and measuring time against that window is left
 * to the caller. `continuing` is the only trace of earlier ticks and scales the bars by
 * `continuingFactor`.
 */
#include "core/judgement/judge.hpp"

#include <algorithm>

namespace yipp::Judge {

namespace {

bool savesPower(const MachineState& machine) {
    return machine.onBattery || machine.lowPowerMode;
}

// The common bar: over when at or above the (lowered) bar and above its usual high.
bool isBlamed(const Entity& entity, Resource resource, double value, double bar,
              const UsualUsage& usual, double factor) {
    // The factor scales the bar alone; the usual high below is compared as it is, also for a
    // continuing breach.
    if (value < factor * bar) return false;
    const std::optional<double> usualHigh = usual.usualHigh(entity.key, resource);
    // Without a known usual high the bar decides alone. A value equal to the usual high is not
    // blamed.
    return !usualHigh || value > *usualHigh;
}

// Too small a share of the CPU in use to be blamed for the machine's CPU strain.
bool holdsTooSmallAShare(const Entity& entity, const MachineState& machine, const Limits& limits,
                         double factor) {
    // In percent of one core, like the entity's own figure: 8 cores at 0.5 busy give 400, so an
    // entity at 100 holds a share of 0.25.
    const double inUse = machine.cpuBusy * machine.logicalCores * 100;
    // With nothing in use there is no share to work out, and the check lets the entity through
    // rather than divide by zero.
    return inUse > 0 && entity.cpuPercent / inUse < factor * limits.cpuShare;
}

std::optional<Verdict> runaway(const Entity& entity, const MachineState& machine,
                               const Limits& limits, double factor) {
    // Looks at single processes, not the entity's total, so many moderately busy members do not
    // add up to a runaway. The first hit is enough, as another would give the same verdict.
    for (const ProcessSample& member : entity.members) {
        if (member.cpuPercent >= factor * runawayCPU) {
            // Saving power halves the wait: a window of 600 seconds becomes 300.
            const double window =
                savesPower(machine) ? limits.runawayWindow / 2 : limits.runawayWindow;
            return Verdict{BreachReason::runaway, window};
        }
    }
    return std::nullopt;
}

std::vector<Verdict> memoryVerdicts(const Entity& entity, const MachineState& machine,
                                    Strain strain, const Limits& limits, Bowl bowl,
                                    const UsualUsage& usual, double factor) {
    // Bottomless leaves before the bar is worked out, since its factor is infinite and infinity
    // times a threshold of zero would be NaN.
    if (!strain.memory || bowl == Bowl::bottomless) return {};
    // The threshold is a share of physical memory: 0.25 with a bowl factor of 2 on 16 GiB puts the
    // bar at 8 GiB. The `yipp::` is needed because the parameter `factor` hides the function.
    const double bar =
        yipp::factor(bowl) * limits.memory.threshold * static_cast<double>(machine.physicalMemory);
    if (!isBlamed(entity, Resource::memory, static_cast<double>(entity.memoryBytes), bar, usual,
                  factor)) {
        return {};
    }
    return {Verdict{BreachReason::strain, limits.memory.window}};
}

std::vector<Verdict> cpuVerdicts(const Entity& entity, const MachineState& machine, Strain strain,
                                 const Limits& limits, const UsualUsage& usual, double factor) {
    std::vector<Verdict> found;
    if (strain.cpu && !holdsTooSmallAShare(entity, machine, limits, factor) &&
        isBlamed(entity, Resource::cpu, entity.cpuPercent, limits.cpu.threshold, usual, factor)) {
        found.push_back(Verdict{BreachReason::strain, limits.cpu.window});
    }
    // Judged apart from the strain rule, so both verdicts can come at once. A runaway needs no
    // strained machine and is not measured against the usual high.
    if (const std::optional<Verdict> spinning = runaway(entity, machine, limits, factor)) {
        found.push_back(*spinning);
    }
    return found;
}

std::vector<Verdict> diskVerdicts(const Entity& entity, Strain strain, const Limits& limits,
                                  const UsualUsage& usual, double factor) {
    if (!strain.disk) return {};
    if (!isBlamed(entity, Resource::disk, entity.diskBytesPerSecond,
                  limits.disk.threshold * bytesPerMegabyte, usual, factor)) {
        return {};
    }
    return {Verdict{BreachReason::strain, limits.disk.window}};
}

bool ioStrained(const MachineState& machine, const Limits& limits) {
    return machine.ioSomeAvg10 >= limits.ioStrainSome || machine.ioFullAvg10 >= limits.ioStrainFull;
}

}  // namespace

Strain strain(const MachineState& machine, const Limits& limits) {
    // Saving power moves the busy bar by `batteryBusyDrop`, but never below zero: a bar of 0.8
    // with a drop of 0.1 becomes 0.7.
    const double busyBar = savesPower(machine)
                               ? std::max(limits.cpuStrainBusy - batteryBusyDrop, 0.0)
                               : limits.cpuStrainBusy;
    // Filled by position, so the order must match the fields of `Strain`. High heat counts as CPU
    // strain even when the CPU is below the busy bar.
    return Strain{machine.memoryPressure >= limits.memoryStrainAt,
                  machine.cpuBusy >= busyBar || machine.thermal >= limits.cpuStrainThermal,
                  ioStrained(machine, limits)};
}

std::vector<Verdict> verdicts(const Entity& entity, Resource resource, const MachineState& machine,
                              Strain strain, const Limits& limits, Bowl bowl,
                              const UsualUsage& usual, bool continuing) {
    const double factor = continuing ? continuingFactor : 1.0;
    switch (resource) {
        case Resource::cpu:
            return cpuVerdicts(entity, machine, strain, limits, usual, factor);
        case Resource::memory:
            return memoryVerdicts(entity, machine, strain, limits, bowl, usual, factor);
        case Resource::disk:
            return diskVerdicts(entity, strain, limits, usual, factor);
    }
    // Reached only by a value outside the enumerators, which is blamed for nothing.
    return {};
}

}  // namespace yipp::Judge
