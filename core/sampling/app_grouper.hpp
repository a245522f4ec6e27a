#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sampling/app_info.hpp"
#include "core/sampling/bundle_rules.hpp"
#include "core/sampling/entity.hpp"

namespace yipp {

// Folds one tick's process samples into apps and lone processes: the bundle rules come first,
// then the desktop-app rules; a process neither claims is a lone process.
class AppGrouper {
public:
    AppGrouper(int32_t selfPID, uint32_t currentUID, std::shared_ptr<AppInfoProvider> appInfo);

    // Entities in the order in which each one's first member appears.
    std::vector<Entity> group(const std::vector<ProcessSample>& samples) const;
    // The same into `entities`, whose storage is reused: entities and their members are assigned
    // over, so a steady tick copies its samples without allocating. Not for two threads at once.
    void groupInto(const std::vector<ProcessSample>& samples, std::vector<Entity>& entities) const;

    static std::optional<std::string> outermostApp(std::string_view path) {
        return BundleRules::outermostApp(path);
    }
    static std::string fallbackName(std::string_view bundlePath) {
        return BundleRules::fallbackName(bundlePath);
    }

private:
    struct Group {
        GroupCandidate candidate;
        std::vector<const ProcessSample*> members;  // in the order they were listed
    };
    void fill(Entity& entity, Group& group) const;

    int32_t selfPID_;
    uint32_t currentUID_;
    std::shared_ptr<AppInfoProvider> appInfo_;
    mutable std::vector<Group> groups_;  // kept from tick to tick for their member lists
};

}  // namespace yipp
