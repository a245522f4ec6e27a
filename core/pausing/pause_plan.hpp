#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sampling/raw_process.hpp"

namespace yipp {

// How one of an app's units is held still.
enum class PauseMethod : uint8_t {
    userManager,    // the user manager's FreezeUnit and ThawUnit, so its bookkeeping stays right
    unifiedFreeze,  // the unit's cgroup v2 "cgroup.freeze"
    v1Freezer,      // the unit's cgroup in the v1 freezer hierarchy
};

// How an app is told to let others go first.
enum class YieldMethod : uint8_t {
    userManager,     // CPUWeight set through the user manager, IOWeight where io is delegated
    unifiedWeights,  // the unit's "cpu.weight" and "io.weight"
    niceIdle,        // each member at nice 19 and the idle I/O class; lasts until it restarts
};

std::string_view toString(PauseMethod method);
std::optional<PauseMethod> pauseMethodNamed(std::string_view name);

// What the machine offers for one unit.
struct UnitLayout {
    bool userManager = false;      // a user manager that can freeze units answers on the bus
    bool unifiedWritable = false;  // the unit's cgroup.freeze can be written
    bool v1Freezer = false;        // the unit has a cgroup of its own in the v1 freezer
    bool unifiedWeights = false;   // the unit's cpu.weight can be written

    friend bool operator==(const UnitLayout&, const UnitLayout&) = default;
};

// The preferred way that the layout offers; nothing when the members must be stopped one by one.
std::optional<PauseMethod> choosePauseMethod(const UnitLayout& layout);
YieldMethod chooseYieldMethod(const UnitLayout& layout);

// Why an app may not be paused: each holds the desktop together or is not the user's.
enum class PauseRefusal : uint8_t {
    itself,          // the dog
    trayHost,        // the tray the dog sits in
    desktopShell,    // the desktop shell or the compositor
    displayServer,   // the X server or XWayland
    sessionService,  // a unit of the user's session outside app.slice
    otherUser,       // a process of another user
    startedFrom,     // the terminal or shell the dog was started from
};

// What the dog knows of its surroundings, once at start (the tray host when it changes).
struct DesktopGuard {
    int32_t selfPid = 0;
    std::optional<int32_t> trayHostPid;
    std::vector<int32_t> startedFrom;  // the dog's ancestors below the service manager
    uint32_t currentUID = 0;

    friend bool operator==(const DesktopGuard&, const DesktopGuard&) = default;
};

// Where a process sits among the user's units, read from its cgroup file.
struct UnitPlace {
    std::optional<std::string> unit;  // its unit's cgroup below the user manager, when it has one
    bool appSlice = false;            // that unit sits in the user's app.slice

    friend bool operator==(const UnitPlace&, const UnitPlace&) = default;
};

// A member process with where it sits, as the refusal check needs it.
struct PlacedProcess {
    RawProcess process;
    UnitPlace place;
};

// The first reason, in the order of PauseRefusal, that any member gives; nothing when the whole
// app may be paused.
std::optional<PauseRefusal> refusalFor(const std::vector<PlacedProcess>& members,
                                       const DesktopGuard& guard);

// The members ordered so that every parent comes before its children; otherwise as given.
std::vector<ProcessIdentity> parentsFirst(const std::vector<RawProcess>& members);

}  // namespace yipp
