#pragma once

#include <map>
#include <string>

#include "core/sampling/app_info.hpp"

namespace yipp::testing {

// Answers from a fixed table of bundle paths; counts the questions.
class FakeAppInfoProvider : public AppInfoProvider {
public:
    std::map<std::string, AppInfo> bundles;
    int calls = 0;

    std::optional<AppInfo> app(const std::string& bundlePath) override {
        ++calls;
        const auto found = bundles.find(bundlePath);
        if (found == bundles.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace yipp::testing
