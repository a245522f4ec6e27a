#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "core/platform/linux/desktop_entry_index.hpp"
#include "core/sampling/app_info.hpp"

namespace yipp {

// App metadata on Linux. ".app" bundles hardly occur here and carry no metadata that this
// system reads, so every bundle falls back to its folder name. Desktop app ids are looked up in
// the desktop entries, once per id for the life of the provider (negative answers too).
class LinuxAppInfoProvider : public AppInfoProvider {
public:
    explicit LinuxAppInfoProvider(DesktopEntryIndex entries = DesktopEntryIndex({}, {}));

    std::optional<AppInfo> app(const std::string& bundlePath) override;
    std::optional<DesktopAppInfo> desktopApp(const std::string& appID) override;

private:
    static std::optional<AppInfo> readBundle(const std::string& bundlePath);
    std::optional<DesktopAppInfo> readEntry(const std::string& appID) const;

    DesktopEntryIndex entries_;
    std::mutex mutex_;  // held only around the maps, never across a file read
    std::unordered_map<std::string, std::optional<AppInfo>> cache_;
    std::unordered_map<std::string, std::optional<DesktopAppInfo>> desktopCache_;
};

}  // namespace yipp
