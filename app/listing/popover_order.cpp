/*
 * Ranks entities for the popover and picks the one the dog talks about. Active breaches are first
 * reduced to one per entity; that map then feeds both the sort and the headline. The headline
 * takes the first match, so it must be given the list already sorted.
 */
#include "app/listing/popover_order.hpp"

#include <algorithm>

namespace yipp::popover_order {

BreachByEntity strongestBreaches(const std::vector<Breach>& activeBreaches) {
    BreachByEntity strongest;
    for (const Breach& breach : activeBreaches) {
        const auto [entry, inserted] = strongest.try_emplace(breach.key.entity, breach);
        if (!inserted && breach.progress > entry->second.progress) entry->second = breach;
    }
    return strongest;
}

std::vector<Entity> sorted(const std::vector<Entity>& entities, const KeySet& alertingKeys,
                           const BreachByEntity& breachByEntity, SortResource resource) {
    // The sort keys are gathered once per entity, so the comparison does no map lookups. The
    // pointer refers into `entities`, and an entity is copied only when the result is built.
    struct Record {
        bool alerting;
        double progress;
        double value;
        const Entity* entity;
    };
    std::vector<Record> records;
    records.reserve(entities.size());
    for (const Entity& entity : entities) {
        const auto breach = breachByEntity.find(entity.key);
        // Having no breach counts as -1, which keeps such an entity below one whose breach stands
        // at progress 0.
        records.push_back({alertingKeys.contains(entity.key),
                           breach == breachByEntity.end() ? -1.0 : breach->second.progress,
                           entity.value(sortedBy(resource)), &entity});
    }
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        // An alerting entity at progress 0.2 comes before a quiet one at 0.9; the resource's value
        // matters only when both earlier keys are equal.
        if (a.alerting != b.alerting) return a.alerting;
        if (a.progress != b.progress) return a.progress > b.progress;
        return a.value > b.value;
    });
    std::vector<Entity> result;
    result.reserve(records.size());
    for (const Record& record : records) result.push_back(*record.entity);
    return result;
}

std::optional<std::pair<Entity, Breach>> headline(const std::vector<Entity>& sortedEntities,
                                                  const KeySet& alertingKeys,
                                                  const BreachByEntity& breachByEntity,
                                                  DogMood mood) {
    for (const Entity& entity : sortedEntities) {
        const auto breach = breachByEntity.find(entity.key);
        // An entity without an active breach is passed over even if it is alerting, as there would
        // be no breach to return with it.
        if (breach == breachByEntity.end()) continue;
        // While the dog barks, only an alerting entity can be its subject.
        if (alertingKeys.contains(entity.key) || mood != DogMood::barking) {
            return std::make_pair(entity, breach->second);
        }
    }
    return std::nullopt;
}

}  // namespace yipp::popover_order
