/*
 * Looks up a process's app id with the provider to form a candidate, and finds an app's main
 * process by looking for members whose parent lies outside the group.
 */
#include "core/sampling/desktop_app_rules.hpp"

#include <algorithm>
#include <string_view>

#include "core/common/path_text.hpp"

namespace yipp {

std::optional<GroupCandidate> DesktopAppRules::candidate(const RawProcess& process) const {
    // A process on a pseudo-terminal is refused even when it carries an app id.
    if (!process.appID || process.onPseudoTerminal || !appInfo_) return std::nullopt;
    auto desktop = appInfo_->desktopApp(*process.appID);
    if (!desktop) return std::nullopt;
    return GroupCandidate{.key = EntityKey::app(desktop->desktopFileID),
                          .displayName = std::move(desktop->name),
                          .bundlePath = std::move(desktop->entryPath),
                          .executableName = std::move(desktop->executableName),
                          .launched = true};
}

std::optional<int32_t> DesktopAppRules::mainPID(const std::vector<const ProcessSample*>& members,
                                                const std::optional<std::string>& executableName) {
    std::vector<int32_t> pids;
    pids.reserve(members.size());
    for (const ProcessSample* member : members) pids.push_back(member->process.pid());
    // Sorted because the binary search below needs it.
    std::sort(pids.begin(), pids.end());
    std::optional<int32_t> firstRoot;
    for (const ProcessSample* member : members) {
        const RawProcess& process = member->process;
        // With members 10 (parent 1) and 11 (parent 10), 11 is skipped and 10 is a root.
        if (std::binary_search(pids.begin(), pids.end(), process.ppid)) continue;
        const std::string_view program =
            process.path ? lastPathComponent(*process.path) : process.name;
        // A root running the named program wins at once; otherwise the first root listed is
        // returned.
        if (executableName && program == *executableName) return process.pid();
        if (!firstRoot) firstRoot = process.pid();
    }
    return firstRoot;
}

}  // namespace yipp
