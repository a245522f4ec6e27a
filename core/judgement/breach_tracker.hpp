#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/common/hash_combine.hpp"
#include "core/judgement/verdict.hpp"
#include "core/sampling/entity.hpp"
#include "core/sampling/entity_key.hpp"
#include "core/sampling/resource.hpp"

namespace yipp {

// One tracked over-limit condition: an entity and a resource.
struct BreachKey {
    EntityKey entity;
    Resource resource = Resource::cpu;

    friend bool operator==(const BreachKey&, const BreachKey&) = default;
};

}  // namespace yipp

template <>
struct std::hash<yipp::BreachKey> {
    std::size_t operator()(const yipp::BreachKey& key) const noexcept {
        std::size_t seed = 0;
        yipp::hashCombine(seed, key.entity);
        yipp::hashCombine(seed, key.resource);
        return seed;
    }
};

namespace yipp {

// The public snapshot of one tracked condition, made fresh each tick.
struct Breach {
    int64_t id = 0;  // unique for the life of the tracker, never reused
    BreachKey key;
    double since = 0;     // tick time at which tracking began, seconds
    double overTime = 0;  // accumulated over-limit time of the chosen reason, seconds
    bool isOver = false;  // over in the latest tick; false while calming down
    double progress = 0;  // overTime / window, 0–1
    BreachReason reason = BreachReason::strain;
    double lastValue = 0;  // percent of one core for CPU, bytes for memory

    friend bool operator==(const Breach&, const Breach&) = default;
};

// Turns each tick's verdicts into breaches that live over time.
class BreachTracker {
public:
    // The verdicts of one entity and resource; `continuing` is true when a state exists.
    using VerdictFunction =
        std::function<std::vector<Verdict>(const Entity&, Resource, bool continuing)>;

    static constexpr double calmPeriod = 60;  // seconds of calm after which a state is dropped

    // All open breaches, oldest id first. `now` is seconds on the monotonic clock.
    std::vector<Breach> update(const std::vector<Entity>& entities, double now,
                               const VerdictFunction& verdicts);
    // Both resources of the entity start their clocks again from zero; ids stay.
    void restart(const EntityKey& entity, double now);
    // Forgets every state; ids continue from where they were.
    void reset() { states_.clear(); }
    void end(const BreachKey& key) { states_.erase(key); }

    bool isTracking(const BreachKey& key) const { return states_.contains(key); }
    std::size_t trackedCount() const { return states_.size(); }
    int64_t nextID() const { return nextID_; }

private:
    struct Clock {
        double overTime = 0;  // seconds accumulated while this reason fired
        double window = 0;    // seconds; the window of the latest verdict for this reason
    };

    struct State {
        int64_t id = 0;
        double since = 0;
        double lastTick = 0;
        std::array<std::optional<Clock>, 2> clocks;  // by reason, in the order strain, runaway
        std::optional<double> calmSince;
        bool isOver = false;
        double lastValue = 0;
        bool seen = false;  // present in the current update
    };

    void track(const Entity& entity, Resource resource, double now,
               const VerdictFunction& verdicts);
    static void advance(State& state, const std::vector<Verdict>& verdicts, double now);
    static Breach snapshot(const BreachKey& key, const State& state);

    std::unordered_map<BreachKey, State> states_;
    int64_t nextID_ = 1;
};

}  // namespace yipp
