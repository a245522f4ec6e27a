#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sampling/app_info.hpp"
#include "core/sampling/entity.hpp"

namespace yipp {

// Folds one tick's process samples into apps and lone processes.
// The bundle rules (".app/", ".xpc/", "Contents/MacOS" paths and the responsible process) come
// first; where they find no bundle, the app the desktop launched the process as (its app id,
// known to the provider) is the app. Processes on a pseudo-terminal never join a desktop app.
class AppGrouper {
public:
    AppGrouper(int32_t selfPID, uint32_t currentUID, std::shared_ptr<AppInfoProvider> appInfo);

    // Entities in the order in which each one's first member appears.
    std::vector<Entity> group(const std::vector<ProcessSample>& samples) const;

    // The outermost ".app" bundle in a path: its app prefix, or the path itself if it ends in
    // ".app".
    static std::optional<std::string> outermostApp(std::string_view path);
    // The bundle's folder name without a trailing ".app".
    static std::string fallbackName(std::string_view bundlePath);

private:
    std::optional<DesktopAppInfo> desktopApp(const RawProcess& process) const;

    int32_t selfPID_;
    uint32_t currentUID_;
    std::shared_ptr<AppInfoProvider> appInfo_;
};

}  // namespace yipp
