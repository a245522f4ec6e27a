#pragma once

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/listing/row_status.hpp"
#include "core/judgement/breach_tracker.hpp"
#include "core/judgement/dog_mood.hpp"
#include "core/sampling/entity.hpp"

// The pure rules behind the popover's order and the dog's subject.
namespace yipp::popover_order {

using BreachByEntity = std::unordered_map<EntityKey, Breach>;
using KeySet = std::unordered_set<EntityKey>;

// Per entity, its breach with the highest progress; on a tie the earlier breach stays.
BreachByEntity strongestBreaches(const std::vector<Breach>& activeBreaches);

// Alerting first, then higher progress, then the higher value; ties keep the sampler's order.
std::vector<Entity> sorted(const std::vector<Entity>& entities, const KeySet& alertingKeys,
                           const BreachByEntity& breachByEntity, SortResource resource);

// The entity the dog talks about: the first alerting one in popover order, or, unless the dog
// barks, the first with any active breach.
std::optional<std::pair<Entity, Breach>> headline(const std::vector<Entity>& sortedEntities,
                                                  const KeySet& alertingKeys,
                                                  const BreachByEntity& breachByEntity,
                                                  DogMood mood);

}  // namespace yipp::popover_order
