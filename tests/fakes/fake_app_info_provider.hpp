/*
 * Lets a test decide what app lookups answer by filling two maps, and tells by separate counters
 * how often each kind of lookup was made.
 */
#pragma once

#include <map>
#include <string>

#include "core/sampling/app_info.hpp"

namespace yipp::testing {

// Answers from fixed tables of bundle paths and desktop app ids; counts the questions.
class FakeAppInfoProvider : public AppInfoProvider {
public:
    std::map<std::string, AppInfo> bundles;
    std::map<std::string, DesktopAppInfo> desktopApps;
    int calls = 0;
    int desktopCalls = 0;

    std::optional<DesktopAppInfo> desktopApp(const std::string& appID) override {
        // Counted before the search, so a lookup that finds nothing and returns nullopt counts
        // too.
        ++desktopCalls;
        const auto found = desktopApps.find(appID);
        if (found == desktopApps.end()) return std::nullopt;
        return found->second;
    }

    std::optional<AppInfo> app(const std::string& bundlePath) override {
        ++calls;
        const auto found = bundles.find(bundlePath);
        if (found == bundles.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace yipp::testing
