#pragma once

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/sampling/entity.hpp"
#include "core/sampling/entity_key.hpp"
#include "core/sampling/resource.hpp"

namespace yipp {

// Recent per-tick CPU and memory of every entity, for sparklines.
class UsageHistory {
public:
    struct Point {
        double time = 0;        // tick time, seconds on the monotonic clock
        double cpuPercent = 0;  // percent of one core
        uint64_t memoryBytes = 0;
        double diskBytesPerSecond = 0;

        friend bool operator==(const Point&, const Point&) = default;
    };

    using Points = std::unordered_map<EntityKey, std::vector<Point>>;

    static constexpr int ticksBetweenPrunes = 30;

    explicit UsageHistory(double retention) : retention_(retention) {}

    // Appends one point per entity; old points go in batches, so a tick stays cheap.
    void record(const std::vector<Entity>& entities, double now);
    // Values oldest first from the later of `since` and the start of the retention.
    std::vector<double> series(const EntityKey& key, Resource resource, double since) const;
    void reset();

    double retention() const { return retention_; }
    const Points& points() const { return points_; }

private:
    void pruneAll(double cutoff);

    double retention_;
    Points points_;
    double latest_ = -std::numeric_limits<double>::infinity();
    int ticksSincePrune_ = 0;
};

}  // namespace yipp
