#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/judgement/breach_tracker.hpp"
#include "core/judgement/dog_mood.hpp"

namespace yipp {

// Derives the dog's mood from the breaches and decides which breaches are new alerts.
class MoodEngine {
public:
    using MutedPredicate = std::function<bool(const EntityKey&)>;
    using IDs = std::unordered_set<int64_t>;

    static constexpr double proudDuration = 10;    // seconds
    static constexpr double ignoreCooldown = 600;  // seconds without the breach before forgetting

    // `breaches` in id order; returns the new alerts in that order. `now` is uptime seconds.
    std::vector<Breach> evaluate(const std::vector<Breach>& breaches, const MutedPredicate& isMuted,
                                 bool paused, double now);
    // The user closed the alert without acting.
    void alertDismissed();
    void ignore(const BreachKey& key, double now) { ignored_[key] = now; }
    bool isIgnored(const BreachKey& key) const { return ignored_.contains(key); }
    // Back to the start, but ignored keys stay ignored.
    void reset();

    DogMood mood() const { return mood_; }
    const IDs& openAlertIDs() const { return openAlertIDs_; }
    const IDs& sulkingIDs() const { return sulkingIDs_; }
    const IDs& alertedIDs() const { return alertedIDs_; }
    std::optional<double> proudUntil() const { return proudUntil_; }

private:
    void pause();
    void refreshIgnores(const std::vector<Breach>& breaches, double now);
    static DogMood baseMood(const std::vector<const Breach*>& visible);

    DogMood mood_ = DogMood::napping;
    IDs openAlertIDs_;
    IDs sulkingIDs_;
    IDs alertedIDs_;
    std::unordered_map<BreachKey, double> ignored_;  // time of the latest refresh
    std::optional<double> proudUntil_;
    bool wasPaused_ = false;
};

}  // namespace yipp
