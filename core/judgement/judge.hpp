#pragma once

#include <vector>

#include "core/judgement/bowl.hpp"
#include "core/judgement/limits.hpp"
#include "core/judgement/usual_usage.hpp"
#include "core/judgement/verdict.hpp"
#include "core/sampling/entity.hpp"
#include "core/sampling/machine_state.hpp"

namespace yipp {

// The rules of one tick, as pure functions: is the machine strained, and is an entity to blame.
namespace Judge {

inline constexpr double runawayCPU = 90;         // percent of one core
inline constexpr double continuingFactor = 0.9;  // applied to every bar of a tracked key
inline constexpr double batteryBusyDrop = 0.25;  // off cpuStrainBusy on battery or low power

Strain strain(const MachineState& machine, const Limits& limits);

// At most one verdict per reason, strain first. `continuing`: the key is already tracked.
std::vector<Verdict> verdicts(const Entity& entity, Resource resource, const MachineState& machine,
                              Strain strain, const Limits& limits, Bowl bowl,
                              const UsualUsage& usual, bool continuing);

}  // namespace Judge

}  // namespace yipp
