/*
 * Makes the decisions behind a pause or a yield from the values passed in, without touching any
 * process or cgroup. The choosers walk a fixed order of preference, refusalFor merges the reasons
 * of all members into one answer, and parentsFirst sorts by depth in the process tree. Several
 * steps turn an enum into an array index or back, so the tables and flags here must keep the order
 * of their enums.
 */
#include "core/pausing/pause_plan.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>

namespace yipp {

namespace {

// In the order of PauseMethod: toString indexes it by the enum's value, and pauseMethodNamed turns
// the position back into one.
constexpr std::array<std::string_view, 3> methodNames{"userManager", "unifiedFreeze", "v1Freezer"};

// Shells, compositors and panels that the desktop cannot do without for a while.
constexpr std::array<std::string_view, 20> desktopShells{
    "gnome-shell", "plasmashell", "kwin_x11",     "kwin_wayland", "mutter",
    "xfwm4",       "xfce4-panel", "xfdesktop",    "cinnamon",     "muffin",
    "marco",       "mate-panel",  "budgie-panel", "budgie-wm",    "openbox",
    "sway",        "weston",      "Hyprland",     "labwc",        "wayfire",
};

constexpr std::array<std::string_view, 5> displayServers{"Xorg", "X", "Xwayland", "Xvfb", "Xephyr"};

// Compares the whole name, case included: "X" does not match "Xorg", nor "hyprland" the listed
// "Hyprland".
template <std::size_t N>
bool named(const RawProcess& process, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), process.name) != names.end();
}

// A process without a unit gives no reason here; it can still be stopped by signal.
bool isSessionService(const UnitPlace& place) {
    return place.unit.has_value() && !place.appSlice;
}

// Every reason this one member gives, as a set of flags indexed by PauseRefusal.
std::array<bool, 7> reasonsOf(const PlacedProcess& member, const DesktopGuard& guard) {
    const RawProcess& process = member.process;
    const auto& from = guard.startedFrom;
    // The order must be that of PauseRefusal, because refusalFor casts the index back. A new
    // reason needs its flag at the same position and a larger array here and there.
    return {
        process.pid() == guard.selfPid,
        guard.trayHostPid && process.pid() == *guard.trayHostPid,
        named(process, desktopShells),
        named(process, displayServers),
        isSessionService(member.place),
        process.uid != guard.currentUID,
        std::find(from.begin(), from.end(), process.pid()) != from.end(),
    };
}

}  // namespace

std::string_view toString(PauseMethod method) {
    return methodNames[static_cast<std::size_t>(method)];
}

std::optional<PauseMethod> pauseMethodNamed(std::string_view name) {
    const auto found = std::find(methodNames.begin(), methodNames.end(), name);
    if (found == methodNames.end()) return std::nullopt;
    return static_cast<PauseMethod>(found - methodNames.begin());
}

std::optional<PauseMethod> choosePauseMethod(const UnitLayout& layout) {
    if (layout.userManager) return PauseMethod::userManager;
    if (layout.unifiedWritable) return PauseMethod::unifiedFreeze;
    if (layout.v1Freezer) return PauseMethod::v1Freezer;
    return std::nullopt;
}

YieldMethod chooseYieldMethod(const UnitLayout& layout) {
    if (layout.userManager) return YieldMethod::userManager;
    if (layout.unifiedWeights) return YieldMethod::unifiedWeights;
    return YieldMethod::niceIdle;
}

std::optional<PauseRefusal> refusalFor(const std::vector<PlacedProcess>& members,
                                       const DesktopGuard& guard) {
    // Flags are merged over all members before one is picked, so the order of members does not
    // matter. If the first gives otherUser (5) and the second desktopShell (2), the answer is
    // desktopShell.
    std::array<bool, 7> any{};
    for (const PlacedProcess& member : members) {
        const auto reasons = reasonsOf(member, guard);
        for (std::size_t i = 0; i < any.size(); ++i) any[i] = any[i] || reasons[i];
    }
    for (std::size_t i = 0; i < any.size(); ++i) {
        if (any[i]) return static_cast<PauseRefusal>(i);
    }
    return std::nullopt;
}

// The map and the sorted list point into `members`, which must stay unchanged until the identities
// are copied out.
std::vector<ProcessIdentity> parentsFirst(const std::vector<RawProcess>& members) {
    std::unordered_map<int32_t, const RawProcess*> byPid;
    for (const RawProcess& member : members) byPid[member.pid()] = &member;
    // Depth within the set; a loop of parents (never real, but read text may say so) stops at
    // the set's size.
    const auto depth = [&](const RawProcess& member) {
        std::size_t steps = 0;
        for (const RawProcess* at = &member; steps <= members.size(); ++steps) {
            const auto parent = byPid.find(at->ppid);
            // A parent outside the set ends the climb, and so does a process named as its own
            // parent. If 12 is a child of 11, and 11 of 10, their depths are 2, 1 and 0, so {12,
            // 10, 11} becomes {10, 11, 12}.
            if (parent == byPid.end() || parent->second == at) break;
            at = parent->second;
        }
        return steps;
    };
    std::vector<std::pair<std::size_t, const RawProcess*>> ordered;
    ordered.reserve(members.size());
    for (const RawProcess& member : members) ordered.emplace_back(depth(member), &member);
    // Stable, so members of equal depth keep the order they were given in.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ProcessIdentity> identities;
    identities.reserve(ordered.size());
    for (const auto& [steps, member] : ordered) identities.push_back(member->identity);
    return identities;
}

}  // namespace yipp
