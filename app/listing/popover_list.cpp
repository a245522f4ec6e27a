/*
 * Works out what the popover's list shows from plain values, touching no widget: the order follows
 * the live ranking or a frozen one, and the row count decides the link. A row's open state joins a
 * default with the user's departures from it, kept in two sets. Reading and writing that state
 * must use the same default, since the default picks the set.
 */
#include "app/listing/popover_list.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace yipp {

std::vector<Entity> PopoverList::displayOrder(const std::vector<Entity>& sorted,
                                              const std::optional<std::vector<EntityKey>>& frozen) {
    if (!frozen) return sorted;
    std::unordered_map<EntityKey, std::size_t> position;
    for (std::size_t index = 0; index < frozen->size(); ++index)
        position.emplace((*frozen)[index], index);
    // Newcomers share the largest rank, so the stable sort leaves them behind the frozen rows in
    // live order: frozen A, B, C with live D, C, A gives A, C, D.
    const auto rank = [&position](const Entity& entity) {
        const auto found = position.find(entity.key);
        return found == position.end() ? std::numeric_limits<std::size_t>::max() : found->second;
    };
    std::vector<Entity> ordered = sorted;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&rank](const Entity& a, const Entity& b) { return rank(a) < rank(b); });
    return ordered;
}

PopoverList::Listing PopoverList::listing(std::size_t entityCount, bool showAll,
                                          int64_t rowsShown) {
    Listing listing;
    listing.listed = std::min(entityCount, maxListed);
    // A negative rowsShown becomes 0 before the cast, which would otherwise make it a huge count.
    // With 40 entities and rowsShown 7, 30 are listed, 7 shown and 23 left for the link; with
    // showAll all 30 show and the link offers fewer.
    const std::size_t limit =
        showAll ? listing.listed : static_cast<std::size_t>(std::max<int64_t>(rowsShown, 0));
    listing.shown = std::min(limit, listing.listed);
    if (listing.shown < listing.listed) {
        listing.link = Link::more;
    } else if (showAll &&
               static_cast<std::size_t>(std::max<int64_t>(rowsShown, 0)) < listing.listed) {
        listing.link = Link::fewer;
    }
    return listing;
}

std::string PopoverList::linkText(const Listing& listing) {
    switch (listing.link) {
        case Link::more: {
            // Appended piece by piece: GCC 12 at -O3 misreads "+" + string as an overlapping copy.
            std::string text = "+";
            text += std::to_string(listing.listed - listing.shown);
            text += " more\u2026";
            return text;
        }
        case Link::fewer:
            return "Show fewer";
        case Link::none:
            return "";
    }
    return "";
}

bool PopoverList::opensExpanded(const Entity& entity, const std::optional<Breach>& breach) {
    return entity.bundlePath && entity.members.size() > 1 && breach &&
           breach->reason == BreachReason::runaway;
}

bool RowExpansion::isExpanded(const EntityKey& key, bool expandedByDefault) const {
    return expandedByDefault ? !collapsed_.contains(key) : expanded_.contains(key);
}

void RowExpansion::setExpanded(const EntityKey& key, bool expandedByDefault, bool expanded) {
    // Going back to the default erases the exception rather than storing the default, so a row in
    // neither set follows its default even when that changes.
    if (expandedByDefault) {
        if (expanded) {
            collapsed_.erase(key);
        } else {
            collapsed_.insert(key);
        }
    } else if (expanded) {
        expanded_.insert(key);
    } else {
        expanded_.erase(key);
    }
}

}  // namespace yipp
