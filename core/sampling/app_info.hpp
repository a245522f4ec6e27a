#pragma once

#include <optional>
#include <string>

namespace yipp {

// What is known of an app bundle.
struct AppInfo {
    std::string bundleID;
    std::string name;
    std::optional<std::string> executableName;

    friend bool operator==(const AppInfo&, const AppInfo&) = default;
};

// Reads bundle metadata. Called from the sampler's thread, so implementations are thread-safe.
class AppInfoProvider {
public:
    virtual ~AppInfoProvider() = default;
    virtual std::optional<AppInfo> app(const std::string& bundlePath) = 0;
};

}  // namespace yipp
