#include "app/popover/text/character_count.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace yipp {

namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;

// Code points that extend the character before them.
constexpr std::array<std::pair<char32_t, char32_t>, 12> extendingRanges{{
    {0x0300, 0x036F},    // combining diacritical marks
    {0x0483, 0x0489},    // Cyrillic combining marks
    {0x0591, 0x05BD},    // Hebrew points
    {0x064B, 0x065F},    // Arabic marks
    {0x1AB0, 0x1AFF},    // combining diacritical marks extended
    {0x1DC0, 0x1DFF},    // combining diacritical marks supplement
    {0x200C, 0x200D},    // zero-width non-joiner and joiner
    {0x20D0, 0x20FF},    // combining marks for symbols (keycaps)
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFE20, 0xFE2F},    // combining half marks
    {0x1F3FB, 0x1F3FF},  // emoji skin-tone modifiers
    {0xE0020, 0xE01EF},  // tags and variation selectors supplement
}};

bool extends(char32_t codePoint) {
    for (const auto& [first, last] : extendingRanges) {
        if (codePoint >= first && codePoint <= last) return true;
    }
    return false;
}

bool isRegionalIndicator(char32_t codePoint) {
    return codePoint >= 0x1F1E6 && codePoint <= 0x1F1FF;
}

// Decodes one code point and advances; none (after skipping one byte) for invalid UTF-8.
std::optional<char32_t> decode(std::string_view& text) {
    const auto lead = static_cast<uint8_t>(text.front());
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                   : (lead >> 3) == 0x1E   ? 4
                                                           : 0;
    if (length == 0 || static_cast<std::size_t>(length) > text.size()) {
        text.remove_prefix(1);
        return std::nullopt;
    }
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            text.remove_prefix(1);
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    text.remove_prefix(static_cast<std::size_t>(length));
    return codePoint;
}

}  // namespace

std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    bool afterJoiner = false;
    bool openFlag = false;  // a regional indicator waiting for its partner
    while (!utf8.empty()) {
        const std::optional<char32_t> codePoint = decode(utf8);
        if (!codePoint) {
            ++count;
            afterJoiner = openFlag = false;
            continue;
        }
        const bool pairsFlag = openFlag && isRegionalIndicator(*codePoint);
        const bool joins = count > 0 && (afterJoiner || pairsFlag || extends(*codePoint));
        if (!joins) ++count;
        openFlag = isRegionalIndicator(*codePoint) && !pairsFlag;
        afterJoiner = *codePoint == zeroWidthJoiner;
    }
    return count;
}

}  // namespace yipp
