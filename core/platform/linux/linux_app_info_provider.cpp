#include "core/platform/linux/linux_app_info_provider.hpp"

namespace yipp {

std::optional<AppInfo> LinuxAppInfoProvider::app(const std::string& bundlePath) {
    {
        std::lock_guard lock(mutex_);
        if (const auto cached = cache_.find(bundlePath); cached != cache_.end())
            return cached->second;
    }
    auto info = readBundle(bundlePath);
    std::lock_guard lock(mutex_);
    cache_.insert_or_assign(bundlePath, info);
    return info;
}

std::optional<AppInfo> LinuxAppInfoProvider::readBundle(const std::string&) {
    return std::nullopt;
}

}  // namespace yipp
