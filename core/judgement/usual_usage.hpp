#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "core/common/date.hpp"
#include "core/common/hash_combine.hpp"
#include "core/sampling/entity.hpp"
#include "core/sampling/entity_key.hpp"
#include "core/sampling/resource.hpp"

namespace yipp {

// How much each app usually uses, learned as an exponentially weighted mean and variance.
class UsualUsage {
public:
    struct Slot {
        EntityKey key;
        Resource resource = Resource::cpu;

        friend bool operator==(const Slot&, const Slot&) = default;
    };

    struct Stat {
        double mean = 0;      // percent of one core for CPU, bytes for memory
        double variance = 0;  // squared units of the mean
        double observed = 0;  // seconds of observation, never decayed
        Date lastSeen;        // date of the latest recording

        friend bool operator==(const Stat&, const Stat&) = default;
    };

    struct SlotHash {
        std::size_t operator()(const Slot& slot) const noexcept {
            std::size_t seed = 0;
            hashCombine(seed, slot.key);
            hashCombine(seed, slot.resource);
            return seed;
        }
    };

    using Stats = std::unordered_map<Slot, Stat, SlotHash>;

    static constexpr double halfLife = 259200;    // seconds (3 days)
    static constexpr double learnedAfter = 7200;  // seconds of observation (2 hours)
    // Far more apps and programs than one person runs in a month; short-lived programs with
    // unique paths would otherwise grow memory and the file for as long as the app runs.
    // 2,048 programs, three resources each.
    static constexpr std::size_t maxSlots = 6144;

    UsualUsage() = default;
    // Keeps at most maxSlots, the most recently seen.
    explicit UsualUsage(Stats stats) : stats_(std::move(stats)) { keepWithinCap(); }

    // Learns one tick; a gap that is not positive or longer than maxElapsed teaches nothing.
    // Past maxSlots the least recently seen statistics are forgotten.
    void record(const std::vector<Entity>& entities, double elapsed, double maxElapsed, Date at);
    // The bound above which use is unusual, or none while not yet learned.
    std::optional<double> usualHigh(const EntityKey& key, Resource resource) const;
    // Keeps exactly the statistics seen at or after the date.
    void prune(Date notSeenSince);
    void forgetAll() { stats_.clear(); }

    const Stats& stats() const { return stats_; }

    friend bool operator==(const UsualUsage&, const UsualUsage&) = default;

private:
    void keepWithinCap();

    Stats stats_;
};

}  // namespace yipp
