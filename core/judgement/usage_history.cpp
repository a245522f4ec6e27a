/*
 * Keeps a time-ordered list of points for each entity key and hands out slices of it as plain
 * values. Recording appends and trims, reading only looks, and both measure age from the latest
 * tick time passed in rather than from a clock of their own.
 */
#include "core/judgement/usage_history.hpp"

#include <algorithm>

namespace yipp {

namespace {

using Point = UsageHistory::Point;

// Binary search, so the list must be sorted by time; record keeps it so as long as `now` does not
// go back.
std::vector<Point>::const_iterator firstAtOrAfter(const std::vector<Point>& list, double time) {
    return std::lower_bound(list.begin(), list.end(), time,
                            [](const Point& point, double t) { return point.time < t; });
}

double valueOf(const Point& point, Resource resource) {
    switch (resource) {
        case Resource::cpu:
            return point.cpuPercent;
        case Resource::memory:
            return static_cast<double>(point.memoryBytes);
        case Resource::disk:
            return point.diskBytesPerSecond;
    }
    return point.cpuPercent;
}

void dropBefore(std::vector<Point>& list, double cutoff) {
    list.erase(list.begin(), firstAtOrAfter(list, cutoff));
}

}  // namespace

void UsageHistory::record(const std::vector<Entity>& entities, double now) {
    latest_ = now;
    const double cutoff = now - retention_;
    const double slack = std::max(retention_ / 10, 1.0);
    for (const Entity& entity : entities) {
        std::vector<Point>& list = points_[entity.key];
        list.push_back(
            Point{now, entity.cpuPercent, entity.memoryBytes, entity.diskBytesPerSecond});
        // Erasing at the front shifts the rest of the vector, so it is done in batches. With a
        // retention of 600 the slack is 60: the list is cut back to 600 seconds once its first
        // point is more than 660 old.
        if (list.front().time < cutoff - slack) dropBefore(list, cutoff);
    }
    if (++ticksSincePrune_ >= ticksBetweenPrunes) {
        ticksSincePrune_ = 0;
        pruneAll(cutoff);
    }
}

void UsageHistory::pruneAll(double cutoff) {
    // Entities that went away are forgotten here, once their points are all too old.
    for (auto entry = points_.begin(); entry != points_.end();) {
        dropBefore(entry->second, cutoff);
        entry = entry->second.empty() ? points_.erase(entry) : std::next(entry);
    }
}

std::vector<double> UsageHistory::series(const EntityKey& key, Resource resource,
                                         double since) const {
    const auto found = points_.find(key);
    if (found == points_.end()) return {};
    const std::vector<Point>& list = found->second;
    std::vector<double> values;
    // Batched trimming leaves some points older than the retention in the list; this lower bound
    // keeps them out of the result.
    for (auto point = firstAtOrAfter(list, std::max(since, latest_ - retention_));
         point != list.end(); ++point) {
        values.push_back(valueOf(*point, resource));
    }
    return values;
}

void UsageHistory::reset() {
    points_.clear();
    latest_ = -std::numeric_limits<double>::infinity();
    ticksSincePrune_ = 0;
}

}  // namespace yipp
