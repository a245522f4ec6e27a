/*
 * Takes each tick through history, muting, judging, tracking and the mood engine, in that order.
 * It keeps the latest breaches, strain and muted keys, so that reevaluate can answer a user
 * command between ticks without new measurements. step replaces this state, while reevaluate,
 * endBreach and resetTimers edit it; the tracker and the stored breaches have to change together,
 * or the next reevaluate would work from breaches the tracker has dropped.
 */
#include "core/judgement/watch_pipeline.hpp"

#include "core/judgement/judge.hpp"

namespace yipp {

namespace {

// Asks once per entity, in list order.
std::unordered_set<EntityKey> mutedNow(const std::vector<Entity>& entities,
                                       const WatchPipeline::MutedPredicate& isMuted) {
    std::unordered_set<EntityKey> muted;
    for (const Entity& entity : entities) {
        if (isMuted(entity.key)) muted.insert(entity.key);
    }
    return muted;
}

Bowl bowlOf(const WatchPipeline::Bowls& bowls, const EntityKey& key) {
    const auto found = bowls.find(key);
    return found == bowls.end() ? Bowl::regular : found->second;
}

}  // namespace

WatchPipeline::Step WatchPipeline::step(const std::vector<Entity>& entities,
                                        const MachineState& machine, const Limits& limits,
                                        const Bowls& bowls, const UsualUsage& usual,
                                        const MutedPredicate& isMuted, bool paused, double now) {
    history_.record(entities, now);

    std::unordered_set<EntityKey> muted = mutedNow(entities, isMuted);
    // An app back from muting starts its windows from zero instead of alerting at once.
    for (const EntityKey& key : mutedLastTick_) {
        if (!muted.contains(key)) tracker_.restart(key, now);
    }
    // Moved only after the loop, which compares the old set with the new one.
    mutedLastTick_ = std::move(muted);

    // A pause empties the tracker and leaves the breaches empty, yet history is still recorded and
    // strain still judged.
    if (paused) tracker_.reset();
    const Strain strain = Judge::strain(machine, limits);
    std::vector<Breach> breaches;
    if (!paused) {
        breaches = tracker_.update(
            entities, now, [&](const Entity& entity, Resource resource, bool continuing) {
                return Judge::verdicts(entity, resource, machine, strain, limits,
                                       bowlOf(bowls, entity.key), usual, continuing);
            });
    }
    // Copied before `breaches` is moved into the returned Step.
    lastBreaches_ = breaches;
    lastStrain_ = strain;

    std::vector<Breach> newAlerts = engine_.evaluate(breaches, isMuted, paused, now);
    return Step{engine_.mood(), std::move(breaches), std::move(newAlerts), strain};
}

WatchPipeline::Step WatchPipeline::reevaluate(const MutedPredicate& isMuted, bool paused,
                                              double now) {
    if (paused) {
        tracker_.reset();
        lastBreaches_.clear();
    }
    std::unordered_set<EntityKey> keys;
    std::unordered_set<EntityKey> muted;
    for (const Breach& breach : lastBreaches_) {
        // insert reports true only for a new key, so an entity with two breaches is asked about
        // once.
        if (keys.insert(breach.key.entity).second && isMuted(breach.key.entity)) {
            muted.insert(breach.key.entity);
        }
    }

    std::unordered_set<EntityKey> unmuted;
    for (const EntityKey& key : mutedLastTick_) {
        // Muted entities without a breach are left alone here; the next step compares them with
        // its own fresh set.
        if (keys.contains(key) && !muted.contains(key)) unmuted.insert(key);
    }
    for (const EntityKey& key : unmuted) tracker_.restart(key, now);
    for (Breach& breach : lastBreaches_) {
        // The stored breaches are copies that restarting the tracker does not reach, so their
        // progress is set back by hand.
        if (unmuted.contains(breach.key.entity)) breach.progress = 0;
    }

    // Entities without breaches keep their previous entry.
    std::erase_if(mutedLastTick_, [&](const EntityKey& key) { return keys.contains(key); });
    mutedLastTick_.insert(muted.begin(), muted.end());

    std::vector<Breach> newAlerts = engine_.evaluate(lastBreaches_, isMuted, paused, now);
    return Step{engine_.mood(), lastBreaches_, std::move(newAlerts), lastStrain_};
}

void WatchPipeline::endBreach(const BreachKey& key) {
    tracker_.end(key);
    // The copy has to go as well, or reevaluate would hand the ended breach to the engine again.
    std::erase_if(lastBreaches_, [&](const Breach& breach) { return breach.key == key; });
}

void WatchPipeline::resetTimers() {
    tracker_.reset();
    engine_.reset();
    // History, the last strain and the muted keys survive this.
    lastBreaches_.clear();
}

}  // namespace yipp
