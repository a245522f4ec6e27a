/*
 * Gives each charted key a place in a fixed palette and looks its colour up by key. The
 * constructor sorts the keys by hash before handing out places, so the result depends on which
 * keys are charted and not on the order they came in.
 */
#include "app/history/history_colors.hpp"

#include <algorithm>
#include <array>
#include <tuple>

namespace yipp {

namespace {

// Colours far apart that read on light and dark backgrounds alike; red stays for strain and
// marks, grey for the machine.
const std::array<QColor, HistoryColors::paletteSize> palette{
    QColor(0x3b, 0x82, 0xf6),  // blue
    QColor(0xf5, 0x9e, 0x0b),  // amber
    QColor(0x10, 0xb9, 0x81),  // emerald
    QColor(0x8b, 0x5c, 0xf6),  // violet
    QColor(0xec, 0x48, 0x99),  // pink
    QColor(0x06, 0xb6, 0xd4),  // cyan
    QColor(0x84, 0xcc, 0x16),  // lime
    QColor(0xb7, 0x79, 0x4a),  // brown
    QColor(0x0f, 0x76, 0x6e),  // dark teal
    QColor(0xea, 0x58, 0x0c),  // deep orange
};

}  // namespace

HistoryColors::HistoryColors(std::vector<EntityKey> charted) {
    // The later parts only decide between equal hashes. Equal keys give equal tuples, so sorting
    // brings duplicates together for std::unique.
    const auto order = [](const EntityKey& key) {
        return std::tuple(stableHash(key), key.isApp() ? 0 : 1, key.payload());
    };
    std::sort(charted.begin(), charted.end(),
              [&](const EntityKey& a, const EntityKey& b) { return order(a) < order(b); });
    charted.erase(std::unique(charted.begin(), charted.end()), charted.end());
    std::array<bool, paletteSize> taken{};
    for (const EntityKey& key : charted) {
        std::size_t slot = preferredSlot(key);
        // Moves on from a taken place and wraps round: 9 is followed by 0. With all ten taken, ten
        // steps lead back to the preferred place, which is then shared.
        for (std::size_t step = 0; step < paletteSize && taken[slot]; ++step) {
            slot = (slot + 1) % paletteSize;
        }
        taken[slot] = true;
        slots_.emplace(key, slot);
    }
}

QColor HistoryColors::color(const EntityKey& key) const {
    const auto found = slots_.find(key);
    return paletteColor(found != slots_.end() ? found->second : preferredSlot(key));
}

QColor HistoryColors::paletteColor(std::size_t slot) {
    return palette[slot % paletteSize];
}

std::size_t HistoryColors::preferredSlot(const EntityKey& key) {
    return static_cast<std::size_t>(stableHash(key) % paletteSize);
}

uint64_t HistoryColors::stableHash(const EntityKey& key) {
    uint64_t hash = 0xcbf29ce484222325u;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3u;
    };
    // Keeps an app and a process with the same payload apart.
    mix(key.isApp() ? 'a' : 'p');
    for (const char c : key.payload()) mix(static_cast<unsigned char>(c));
    return hash;
}

}  // namespace yipp
