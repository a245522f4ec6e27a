#pragma once

#include <QColor>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/sampling/entity_key.hpp"

namespace yipp {

// The colours of the apps one span charts, the same in every view of the window. Each app has
// its own colour of a fixed palette, picked by a hash of its key that does not change between
// runs, so an app keeps its colour from one opening to the next. Where two charted apps would
// share one, the one with the larger hash (then key) takes the next free colour.
class HistoryColors {
public:
    static constexpr std::size_t paletteSize = 10;

    HistoryColors() = default;
    explicit HistoryColors(std::vector<EntityKey> charted);

    // The app's colour; one that is not charted gets its own hash's colour.
    QColor color(const EntityKey& key) const;
    bool isCharted(const EntityKey& key) const { return slots_.contains(key); }

    // The colour of a palette place, and the place a key prefers.
    static QColor paletteColor(std::size_t slot);
    static std::size_t preferredSlot(const EntityKey& key);
    // FNV-1a of the key: std::hash may differ between builds, this does not.
    static uint64_t stableHash(const EntityKey& key);

    friend bool operator==(const HistoryColors&, const HistoryColors&) = default;

private:
    std::unordered_map<EntityKey, std::size_t> slots_;
};

}  // namespace yipp
