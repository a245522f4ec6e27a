#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "core/sampling/app_info.hpp"

namespace yipp {

// Bundle metadata on Linux. ".app" bundles hardly occur here and carry no metadata that this
// system reads, so every bundle falls back to its folder name; answers are cached per path.
class LinuxAppInfoProvider : public AppInfoProvider {
public:
    std::optional<AppInfo> app(const std::string& bundlePath) override;

private:
    static std::optional<AppInfo> readBundle(const std::string& bundlePath);

    std::mutex mutex_;
    std::unordered_map<std::string, std::optional<AppInfo>> cache_;
};

}  // namespace yipp
