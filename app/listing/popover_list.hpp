#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/judgement/breach_tracker.hpp"
#include "core/sampling/entity.hpp"

namespace yipp {

// The rules of the popover's row list: its order while the pointer rests on it, how many rows
// show, the link under them and which rows start open.
struct PopoverList {
    static constexpr std::size_t maxListed = 30;

    enum class Link { none, more, fewer };

    struct Listing {
        std::size_t listed = 0;  // entities that could show, at most maxListed
        std::size_t shown = 0;   // rows on screen
        Link link = Link::none;

        friend bool operator==(const Listing&, const Listing&) = default;
    };

    // The live order, or the order captured in `frozen`; entities that came since the freeze
    // follow in their live order, and gone ones are simply left out.
    static std::vector<Entity> displayOrder(const std::vector<Entity>& sorted,
                                            const std::optional<std::vector<EntityKey>>& frozen);

    static Listing listing(std::size_t entityCount, bool showAll, int64_t rowsShown);
    // "+7 more…", "Show fewer", or nothing.
    static std::string linkText(const Listing& listing);

    // An app of several processes with a runaway breach opens with its processes showing.
    static bool opensExpanded(const Entity& entity, const std::optional<Breach>& breach);
};

// Which rows the user opened or closed against their default, for one opening of the popover.
class RowExpansion {
public:
    bool isExpanded(const EntityKey& key, bool expandedByDefault) const;
    void setExpanded(const EntityKey& key, bool expandedByDefault, bool expanded);

private:
    std::unordered_set<EntityKey> expanded_;   // opened although closed by default
    std::unordered_set<EntityKey> collapsed_;  // closed although open by default
};

}  // namespace yipp
