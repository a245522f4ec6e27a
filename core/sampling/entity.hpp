#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sampling/entity_key.hpp"
#include "core/sampling/raw_process.hpp"
#include "core/sampling/resource.hpp"

namespace yipp {

// One app or lone process with its totals for this tick.
struct Entity {
    EntityKey key;
    std::string displayName;
    std::optional<std::string> bundlePath;  // present exactly for apps
    std::optional<int32_t> mainPID;         // the app's main executable, when it runs
    std::vector<ProcessSample> members;     // highest cpuPercent first
    double cpuPercent = 0;                  // members plus finishedCpuPercent; percent of one core
    // What went to processes that finished (or started and ended) since the last tick, beyond
    // the members' own figures; part of cpuPercent. Percent of one core.
    double finishedCpuPercent = 0;
    uint64_t memoryBytes = 0;  // sum over members; bytes
    // Read and written since the last tick: the app unit's own counter, else its members'.
    double diskBytesPerSecond = 0;
    bool ownedByCurrentUser = true;

    Entity() = default;
    // Sorts the members (stable, by CPU, highest first) and sums the totals.
    Entity(EntityKey key, std::string displayName, std::optional<std::string> bundlePath,
           std::optional<int32_t> mainPID, std::vector<ProcessSample> members,
           bool ownedByCurrentUser);

    // Takes a group's figures in place of what it held, keeping the members' storage: the
    // samples are copied over the old members. `members` are in the order they were listed and
    // are sorted here, as the constructor sorts.
    void assign(EntityKey key, std::string displayName, std::optional<std::string> bundlePath,
                std::optional<int32_t> mainPID, std::vector<const ProcessSample*>& members,
                bool ownedByCurrentUser);

    void addFinishedCpu(double percent) {
        finishedCpuPercent += percent;
        cpuPercent += percent;
    }

    const EntityKey& id() const { return key; }
    bool isApp() const { return bundlePath.has_value(); }
    double value(Resource resource) const {
        switch (resource) {
            case Resource::cpu:
                return cpuPercent;
            case Resource::memory:
                return static_cast<double>(memoryBytes);
            case Resource::disk:
                return diskBytesPerSecond;
        }
        return cpuPercent;
    }

    friend bool operator==(const Entity&, const Entity&) = default;

private:
    void sortAndSum();
    void sum();
};

}  // namespace yipp
