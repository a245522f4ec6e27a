#pragma once

#include <optional>
#include <string_view>

#include "core/pausing/pause_plan.hpp"

// What the kernel says about a process's unit and about a cgroup's freezer. Text in, value or
// nothing out; none of them throws.
namespace yipp::procfs {

// The unit below the user's service manager that /proc/<pid>/cgroup names (the v2 line, else
// the "name=systemd" line where v2 shows "/"), with its cgroup path and whether it sits in
// app.slice. No unit for login sessions, the service manager itself and anything outside it.
UnitPlace unitPlaceFromCgroup(std::string_view cgroupText);

// The state letter of a /proc/<pid>/stat line ('R', 'S', 'T' for stopped…).
std::optional<char> processState(std::string_view statText);

// Whether a v2 cgroup.events says "frozen 1".
bool eventsSayFrozen(std::string_view eventsText);

}  // namespace yipp::procfs
