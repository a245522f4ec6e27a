/*
 * Completes an entity from its group: it takes over the members, orders them by falling CPU share
 * and adds up their CPU and memory.
 */
#include "core/sampling/entity.hpp"

#include <algorithm>

namespace yipp {

Entity::Entity(EntityKey key_, std::string displayName_, std::optional<std::string> bundlePath_,
               std::optional<int32_t> mainPID_, std::vector<ProcessSample> members_,
               bool ownedByCurrentUser_)
    : key(std::move(key_)),
      displayName(std::move(displayName_)),
      bundlePath(std::move(bundlePath_)),
      mainPID(mainPID_),
      members(std::move(members_)),
      ownedByCurrentUser(ownedByCurrentUser_) {
    // Stable, so members with equal shares keep their sample order. The parameter has been moved
    // from; the body works on the field.
    std::stable_sort(
        members.begin(), members.end(),
        [](const ProcessSample& a, const ProcessSample& b) { return a.cpuPercent > b.cpuPercent; });
    for (const ProcessSample& member : members) {
        cpuPercent += member.cpuPercent;
        memoryBytes += member.memoryBytes();
    }
}

}  // namespace yipp
