#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/actions/signal_result.hpp"
#include "core/pausing/pause_plan.hpp"
#include "core/sampling/process_identity.hpp"

namespace yipp {

// One way to hold a unit still; the user manager, the v2 and the v1 freezer each are one.
// Units are named by their cgroup path below the hierarchy's root. Each answer is a
// description of the failure, or none. Calls may wait (for the bus, for the kernel to finish
// freezing), so they never run on the GUI thread.
class UnitFreezer {
public:
    virtual ~UnitFreezer() = default;

    virtual bool canFreeze(const std::string& cgroup) = 0;
    // Answers once the unit is frozen, or with a failure when it does not get there in time.
    virtual std::optional<std::string> freeze(const std::string& cgroup) = 0;
    virtual std::optional<std::string> thaw(const std::string& cgroup) = 0;
    // Whether the unit still exists and is frozen (or on its way there).
    virtual bool isFrozen(const std::string& cgroup) = 0;
};

// Gives a unit the lowest CPU weight, and I/O weight where the machine can apply one, and takes
// them back.
class UnitWeigher {
public:
    virtual ~UnitWeigher() = default;

    virtual bool canWeigh(const std::string& cgroup) = 0;
    virtual std::optional<std::string> setLowest(const std::string& cgroup) = 0;
    // Back to what the unit had before setLowest.
    virtual std::optional<std::string> restore(const std::string& cgroup) = 0;
};

// Whether the kernel's io controller is delegated to the user's service manager, so that the
// manager can share disk time between the user's units (their IOWeight).
class IoDelegation {
public:
    virtual ~IoDelegation() = default;

    virtual bool ioDelegated() = 0;
};

// Single processes: where they sit, stopping and continuing them, lowering their priority.
class ProcessHolder {
public:
    virtual ~ProcessHolder() = default;

    virtual UnitPlace placeOf(const ProcessIdentity& process) = 0;
    // Only to exactly this incarnation: a reused pid is `alreadyGone`.
    virtual SignalResult signal(int32_t signal, const ProcessIdentity& process) = 0;
    // Still this incarnation, and stopped.
    virtual bool isStopped(const ProcessIdentity& process) = 0;
    // Nice 19 and the idle I/O class.
    virtual std::optional<std::string> lowerPriority(const ProcessIdentity& process) = 0;
};

}  // namespace yipp
