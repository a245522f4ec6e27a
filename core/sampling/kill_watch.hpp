#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sampling/entity.hpp"
#include "core/sampling/kill_attribution.hpp"
#include "core/sampling/kill_counter_source.hpp"

namespace yipp {

// Notices the system's out-of-memory kills between two ticks and names what it killed, from the
// kill counters and the processes that vanished meanwhile. It only reports; it never acts.
// Steady state costs one counter read per tick; cgroup counters are read when a cgroup is first
// seen and after the kernel's counter moved.
class KillWatch {
public:
    explicit KillWatch(std::shared_ptr<KillCounterSource> source);

    // The kills since the previous call, given this tick's entities.
    std::vector<KillReport> observe(const std::vector<Entity>& entities);
    // Forgets the previous tick: after a gap, vanished processes say nothing about a kill.
    void reset();

private:
    using Tracked = std::unordered_map<ProcessIdentity, TrackedProcess>;

    Tracked track(const std::vector<Entity>& entities) const;
    KillEvidence evidence(uint64_t kernelRise, std::unordered_map<std::string, uint64_t>& fresh);
    std::vector<TrackedProcess> vanishedSince(const Tracked& current) const;
    void rebaseUnits(const Tracked& current,
                     const std::unordered_map<std::string, uint64_t>& fresh);

    std::shared_ptr<KillCounterSource> source_;
    std::optional<Tracked> previous_;      // absent before the first tick
    std::optional<uint64_t> kernelKills_;  // the counter at the previous tick
    // Per cgroup, at its last read; nothing where it could not be read, so it is not asked again
    // each tick.
    std::unordered_map<std::string, std::optional<uint64_t>> unitKills_;
};

}  // namespace yipp
