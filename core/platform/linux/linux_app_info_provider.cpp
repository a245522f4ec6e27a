/*
 * Answers app lookups through two maps that share one mutex, one keyed by bundle path and one by
 * desktop app id. A miss releases the lock, does the lookup and locks again to store the answer,
 * so a slow file read does not hold up other threads.
 */
#include "core/platform/linux/linux_app_info_provider.hpp"

namespace yipp {

LinuxAppInfoProvider::LinuxAppInfoProvider(DesktopEntryIndex entries)
    : entries_(std::move(entries)) {}

std::optional<AppInfo> LinuxAppInfoProvider::app(const std::string& bundlePath) {
    {
        std::lock_guard lock(mutex_);
        if (const auto cached = cache_.find(bundlePath); cached != cache_.end())
            return cached->second;
    }
    // Two threads that miss together both do the lookup; the later store replaces the earlier one.
    auto info = readBundle(bundlePath);
    std::lock_guard lock(mutex_);
    cache_.insert_or_assign(bundlePath, info);
    return info;
}

std::optional<AppInfo> LinuxAppInfoProvider::readBundle(const std::string&) {
    return std::nullopt;
}

std::optional<DesktopAppInfo> LinuxAppInfoProvider::desktopApp(const std::string& appID) {
    {
        std::lock_guard lock(mutex_);
        if (const auto cached = desktopCache_.find(appID); cached != desktopCache_.end())
            return cached->second;
    }
    auto info = readEntry(appID);
    std::lock_guard lock(mutex_);
    // An empty answer is stored too, so an id without an entry is not searched for again.
    desktopCache_.insert_or_assign(appID, info);
    return info;
}

std::optional<DesktopAppInfo> LinuxAppInfoProvider::readEntry(const std::string& appID) const {
    auto found = entries_.find(appID);
    if (!found) return std::nullopt;
    return DesktopAppInfo{std::move(found->desktopFileID), std::move(found->entry.name),
                          std::move(found->path), std::move(found->entry.executableName)};
}

}  // namespace yipp
