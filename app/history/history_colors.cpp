#include "app/history/history_colors.hpp"

#include <array>
#include <cstdint>

namespace yipp {

namespace {

// Colours that read on light and dark backgrounds alike; red stays for strain and marks.
const std::array<QColor, 12> palette{
    QColor(0x3b, 0x82, 0xf6), QColor(0xf5, 0x9e, 0x0b), QColor(0x10, 0xb9, 0x81),
    QColor(0xec, 0x48, 0x99), QColor(0x8b, 0x5c, 0xf6), QColor(0x06, 0xb6, 0xd4),
    QColor(0x84, 0xcc, 0x16), QColor(0xf9, 0x73, 0x16), QColor(0x63, 0x66, 0xf1),
    QColor(0x14, 0xb8, 0xa6), QColor(0xd9, 0x46, 0xef), QColor(0xca, 0x8a, 0x04),
};

// FNV-1a: std::hash may differ between builds, this does not.
uint64_t stableHash(const EntityKey& key) {
    uint64_t hash = 0xcbf29ce484222325u;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3u;
    };
    mix(key.isApp() ? 'a' : 'p');
    for (const char c : key.payload()) mix(static_cast<unsigned char>(c));
    return hash;
}

}  // namespace

QColor historyColor(const EntityKey& key) {
    return palette[stableHash(key) % palette.size()];
}

}  // namespace yipp
