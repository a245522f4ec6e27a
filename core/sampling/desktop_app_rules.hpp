#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sampling/app_info.hpp"
#include "core/sampling/group_candidate.hpp"
#include "core/sampling/raw_process.hpp"

namespace yipp {

// The desktop-app rules, asked where the bundle rules find no bundle: a process belongs to the
// app the desktop launched it as (its app id, with an entry the provider knows). Work started in
// a terminal is the user's own command, never the terminal app's.
class DesktopAppRules {
public:
    // The provider may be null.
    explicit DesktopAppRules(AppInfoProvider* appInfo) : appInfo_(appInfo) {}

    std::optional<GroupCandidate> candidate(const RawProcess& process) const;

    // The member the desktop started: one whose parent is not a member, preferably running the
    // entry's program.
    static std::optional<int32_t> mainPID(const std::vector<const ProcessSample*>& members,
                                          const std::optional<std::string>& executableName);

private:
    AppInfoProvider* appInfo_;
};

}  // namespace yipp
