#pragma once

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/judgement/bowl.hpp"
#include "core/judgement/breach_tracker.hpp"
#include "core/judgement/limits.hpp"
#include "core/judgement/mood_engine.hpp"
#include "core/judgement/usage_history.hpp"
#include "core/judgement/usual_usage.hpp"
#include "core/judgement/verdict.hpp"
#include "core/sampling/entity.hpp"
#include "core/sampling/machine_state.hpp"

namespace yipp {

// One call per tick from entities and machine state to mood, breaches, alerts and strain.
class WatchPipeline {
public:
    struct Step {
        DogMood mood = DogMood::napping;
        std::vector<Breach> breaches;   // all open breaches in id order, muted ones included
        std::vector<Breach> newAlerts;  // breaches that alerted in this step
        Strain strain;

        friend bool operator==(const Step&, const Step&) = default;
    };

    using MutedPredicate = MoodEngine::MutedPredicate;
    using Bowls = std::unordered_map<EntityKey, Bowl>;

    static constexpr double historyRetention = 900;  // seconds

    WatchPipeline() = default;

    // `now` is seconds on the uptime clock; `isMuted` is asked once per entity.
    Step step(const std::vector<Entity>& entities, const MachineState& machine,
              const Limits& limits, const Bowls& bowls, const UsualUsage& usual,
              const MutedPredicate& isMuted, bool paused, double now);
    // Mood and alerts again from the latest breaches, after a user command.
    Step reevaluate(const MutedPredicate& isMuted, bool paused, double now);
    void endBreach(const BreachKey& key);
    // After sleep: breach states and mood memory go, ignores stay.
    void resetTimers();

    const BreachTracker& tracker() const { return tracker_; }
    const MoodEngine& engine() const { return engine_; }
    MoodEngine& engine() { return engine_; }
    const UsageHistory& history() const { return history_; }

private:
    BreachTracker tracker_;
    MoodEngine engine_;
    UsageHistory history_{historyRetention};
    std::vector<Breach> lastBreaches_;
    std::unordered_set<EntityKey> mutedLastTick_;
    Strain lastStrain_;
};

}  // namespace yipp
