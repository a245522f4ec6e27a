#include "core/judgement/usual_usage.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace yipp {

namespace {

void learn(UsualUsage::Stat& stat, double value, double elapsed, double ageWeight, Date at) {
    stat.observed += elapsed;
    // Early on a plain time-weighted average, later an exponential one.
    const double weight = std::max(ageWeight, elapsed / stat.observed);
    const double delta = value - stat.mean;
    stat.mean += weight * delta;
    stat.variance = (1 - weight) * (stat.variance + weight * delta * delta);
    stat.lastSeen = at;
}

}  // namespace

void UsualUsage::record(const std::vector<Entity>& entities, double elapsed, double maxElapsed,
                        Date at) {
    if (!(elapsed > 0) || elapsed > maxElapsed) return;
    const double decay = std::exp(-elapsed * std::log(2.0) / halfLife);
    const double ageWeight = 1 - decay;
    for (const Entity& entity : entities) {
        for (Resource resource : allResources) {
            const double value = entity.value(resource);
            const auto [found, inserted] =
                stats_.try_emplace(Slot{entity.key, resource}, Stat{value, 0, elapsed, at});
            if (!inserted) learn(found->second, value, elapsed, ageWeight, at);
        }
    }
    keepWithinCap();
}

std::optional<double> UsualUsage::usualHigh(const EntityKey& key, Resource resource) const {
    const auto found = stats_.find(Slot{key, resource});
    if (found == stats_.end() || found->second.observed < learnedAfter) return std::nullopt;
    const Stat& stat = found->second;
    // A damaged file may hold a negative variance; it must not turn the bound into NaN.
    const double deviation = std::sqrt(std::max(stat.variance, 0.0));
    return std::max(stat.mean + 2 * deviation, 1.25 * stat.mean);
}

void UsualUsage::prune(Date notSeenSince) {
    std::erase_if(stats_, [&](const auto& entry) { return entry.second.lastSeen < notSeenSince; });
}

void UsualUsage::keepWithinCap() {
    if (stats_.size() <= maxSlots) return;
    std::vector<double> seen;
    seen.reserve(stats_.size());
    for (const auto& entry : stats_) seen.push_back(entry.second.lastSeen.secondsSinceReference);
    // The date of the maxSlots-th most recent statistic; everything older goes.
    const auto cut = seen.begin() + static_cast<std::ptrdiff_t>(maxSlots - 1);
    std::nth_element(seen.begin(), cut, seen.end(), std::greater<>());
    const double oldestKept = *cut;
    std::erase_if(stats_, [&](const auto& entry) {
        return entry.second.lastSeen.secondsSinceReference < oldestKept;
    });
    // Ties on the cut date may leave a few too many; drop those in no particular order.
    for (auto entry = stats_.begin(); stats_.size() > maxSlots;) {
        entry = entry->second.lastSeen.secondsSinceReference == oldestKept ? stats_.erase(entry)
                                                                           : std::next(entry);
    }
}

}  // namespace yipp
