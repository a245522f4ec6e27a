#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/sampling/app_info.hpp"
#include "core/sampling/group_candidate.hpp"
#include "core/sampling/raw_process.hpp"

namespace yipp {

// The portable bundle rules, which run before any desktop's own: a process inside an ".app/"
// bundle belongs to the outermost bundle, and a bundle service (".xpc/") to the bundle of the
// process responsible for it. A second platform layer builds on these.
class BundleRules {
public:
    // The samples must outlive the rules; the provider may be null.
    BundleRules(const std::vector<ProcessSample>& samples, AppInfoProvider* appInfo);

    // The bundle app the process belongs to, if any.
    std::optional<GroupCandidate> candidate(const RawProcess& process) const;

    // The member running directly in the bundle's Contents/MacOS folder, preferably the named
    // executable.
    static std::optional<int32_t> mainPID(const std::vector<const ProcessSample*>& members,
                                          const std::string& bundlePath,
                                          const std::optional<std::string>& executableName);

    // The outermost ".app" bundle in a path: its app prefix, or the path itself if it ends in
    // ".app".
    static std::optional<std::string> outermostApp(std::string_view path);
    // The bundle's folder name without a trailing ".app".
    static std::string fallbackName(std::string_view bundlePath);

private:
    std::optional<std::string> bundleOf(const RawProcess& process) const;
    std::optional<std::string> responsibleBundle(const RawProcess& process) const;

    const std::vector<ProcessSample>& samples_;
    // Built on first need: only a bundle service with a responsible process asks.
    mutable std::unordered_map<int32_t, const RawProcess*> byPID_;
    AppInfoProvider* appInfo_;
};

}  // namespace yipp
