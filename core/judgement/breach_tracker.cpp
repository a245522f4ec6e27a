/*
 * Turns the verdicts of single ticks into breaches that last over time. Each update runs every
 * entity and resource through track, which opens, advances or calms a state, then drops states of
 * absent entities and returns sorted snapshots. Time over the limit is the sum of gaps between
 * ticks, so lastTick has to move on every tick, calm ones included.
 */
#include "core/judgement/breach_tracker.hpp"

#include <algorithm>

namespace yipp {

namespace {

// Used as an index into the two clocks of a state, so the numeric values of the reasons must stay
// 0 and 1.
std::size_t slot(BreachReason reason) {
    return static_cast<std::size_t>(reason);
}

double progressOf(double overTime, double window) {
    // A window of zero completes the breach at once and avoids dividing by zero.
    if (window <= 0) return 1;
    return std::clamp(overTime / window, 0.0, 1.0);
}

}  // namespace

std::vector<Breach> BreachTracker::update(const std::vector<Entity>& entities, double now,
                                          const VerdictFunction& verdicts) {
    for (auto& entry : states_) entry.second.seen = false;
    for (const Entity& entity : entities) {
        for (Resource resource : allResources) track(entity, resource, now, verdicts);
    }
    // An entity missing from the tick (an app that quit) ends its breaches at once.
    std::erase_if(states_, [](const auto& entry) { return !entry.second.seen; });

    std::vector<Breach> breaches;
    breaches.reserve(states_.size());
    for (const auto& [key, state] : states_) breaches.push_back(snapshot(key, state));
    // The map has no defined order; sorting by id puts the oldest breach first.
    std::sort(breaches.begin(), breaches.end(),
              [](const Breach& a, const Breach& b) { return a.id < b.id; });
    return breaches;
}

void BreachTracker::track(const Entity& entity, Resource resource, double now,
                          const VerdictFunction& verdicts) {
    const BreachKey key{entity.key, resource};
    const double value = entity.value(resource);
    const auto found = states_.find(key);
    const bool continuing = found != states_.end();
    // The callback must not change this tracker, because the iterator in found is used after it
    // returns.
    const std::vector<Verdict> given = verdicts(entity, resource, continuing);

    if (!continuing) {
        if (given.empty()) return;
        State state;
        state.id = nextID_++;
        state.since = now;
        state.lastTick = now;
        for (const Verdict& verdict : given) {
            // A new clock starts at zero, since the time before this tick is unknown. Over-limit
            // ticks at 10, 12 and 14 give 0, 2 and 4 seconds.
            state.clocks[slot(verdict.reason)] = Clock{0, verdict.window};
        }
        state.isOver = true;
        state.lastValue = value;
        state.seen = true;
        states_.emplace(key, std::move(state));
        return;
    }

    State& state = found->second;
    state.seen = true;
    state.lastValue = value;
    if (!given.empty()) {
        advance(state, given, now);
        return;
    }
    // Calm stops the clocks but keeps their totals, so a breach that returns within the calm
    // period resumes where it stood.
    state.isOver = false;
    if (!state.calmSince) state.calmSince = now;
    state.lastTick = now;
    // Calm first seen at 100 drops the state on the first tick at or after 160. The state
    // reference is dead after this erase.
    if (now - *state.calmSince >= calmPeriod) states_.erase(found);
}

void BreachTracker::advance(State& state, const std::vector<Verdict>& verdicts, double now) {
    // Only reasons with a verdict this tick gain time; a clock of the other reason keeps its
    // total.
    for (const Verdict& verdict : verdicts) {
        std::optional<Clock>& clock = state.clocks[slot(verdict.reason)];
        if (clock) {
            clock->overTime += now - state.lastTick;
            clock->window = verdict.window;
        } else {
            clock = Clock{0, verdict.window};
        }
    }
    state.isOver = true;
    state.calmSince.reset();
    state.lastTick = now;
}

void BreachTracker::restart(const EntityKey& entity, double now) {
    for (Resource resource : allResources) {
        const auto found = states_.find(BreachKey{entity, resource});
        if (found == states_.end()) continue;
        for (std::optional<Clock>& clock : found->second.clocks) {
            if (clock) clock->overTime = 0;
        }
        // Without this, the next tick would add time from before the restart to the cleared
        // clocks.
        found->second.lastTick = now;
    }
}

Breach BreachTracker::snapshot(const BreachKey& key, const State& state) {
    Breach breach;
    breach.id = state.id;
    breach.key = key;
    breach.since = state.since;
    breach.isOver = state.isOver;
    breach.lastValue = state.lastValue;
    bool chosen = false;
    for (BreachReason reason : allBreachReasons) {
        const std::optional<Clock>& clock = state.clocks[slot(reason)];
        if (!clock) continue;
        // With strain at 90 of 180 seconds and runaway at 480 of 600, progress is 0.5 against 0.8
        // and runaway is reported. The chosen flag lets a first clock at progress 0 be taken.
        const double progress = progressOf(clock->overTime, clock->window);
        // On a tie the earlier reason (strain) wins.
        if (!chosen || progress > breach.progress) {
            breach.reason = reason;
            breach.overTime = clock->overTime;
            breach.progress = progress;
            chosen = true;
        }
    }
    return breach;
}

}  // namespace yipp
