/*
 * Fills an entity from its member samples, either by taking over a list or by copying through
 * pointers into storage it already has. Both ways put the members in descending CPU order and then
 * add up their CPU and memory.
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
    sortAndSum();
}

void Entity::assign(EntityKey key_, std::string displayName_,
                    std::optional<std::string> bundlePath_, std::optional<int32_t> mainPID_,
                    std::vector<const ProcessSample*>& members_, bool ownedByCurrentUser_) {
    // Listed order is address order, so ties keep it without a stable sort's buffer.
    std::sort(members_.begin(), members_.end(), [](const ProcessSample* a, const ProcessSample* b) {
        return a->cpuPercent > b->cpuPercent || (a->cpuPercent == b->cpuPercent && a < b);
    });
    key = std::move(key_);
    displayName = std::move(displayName_);
    bundlePath = std::move(bundlePath_);
    mainPID = mainPID_;
    // The pointers must not refer to this entity's own members, since resizing can move or destroy
    // those and the copies below overwrite them.
    members.resize(members_.size());
    for (std::size_t at = 0; at < members_.size(); ++at) members[at] = *members_[at];
    // The totals are cleared first because sum() adds to what is there. Finished CPU and disk
    // figures are not derived from the members here, so they stay 0 until set afterwards.
    cpuPercent = 0;
    finishedCpuPercent = 0;
    memoryBytes = 0;
    diskBytesPerSecond = 0;
    ownedByCurrentUser = ownedByCurrentUser_;
    sum();
}

void Entity::sortAndSum() {
    std::stable_sort(
        members.begin(), members.end(),
        [](const ProcessSample& a, const ProcessSample& b) { return a.cpuPercent > b.cpuPercent; });
    sum();
}

void Entity::sum() {
    for (const ProcessSample& member : members) {
        cpuPercent += member.cpuPercent;
        memoryBytes += member.memoryBytes();
    }
}

}  // namespace yipp
