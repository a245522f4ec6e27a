/*
 * Counts perceived characters in one pass over the text, without allocating. decode() takes at
 * least one byte off the front at each call, so the loop in characterCount() always ends. Each
 * code point adds one unless it continues the character before it, which depends on the extender
 * table and on two flags carried over from the previous code point.
 */
#include "app/text/character_count.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "app/text/character_extenders.hpp"

namespace yipp {

namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;

// upper_bound finds the first range that starts beyond the code point, so only the range before it
// can contain it. This relies on the table being sorted and disjoint.
bool extends(char32_t codePoint) {
    const auto after = std::upper_bound(
        characterExtenders.begin(), characterExtenders.end(), codePoint,
        [](char32_t point, const CodePointRange& range) { return point < range.first; });
    return after != characterExtenders.begin() && codePoint <= std::prev(after)->last;
}

bool isRegionalIndicator(char32_t codePoint) {
    return codePoint >= 0x1F1E6 && codePoint <= 0x1F1FF;
}

// Decodes one code point and advances; none (after skipping one byte) for invalid UTF-8.
std::optional<char32_t> decode(std::string_view& text) {
    const auto lead = static_cast<uint8_t>(text.front());
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || static_cast<std::size_t>(length) > text.size()) {
        text.remove_prefix(1);
        return std::nullopt;
    }
    // The mask keeps the lead byte's payload: for E2 82 AC the length is 3, 0x7F >> 3 is 0x0F and
    // the start value 2. Six bits from each following byte then make 0x82 and 0x20AC.
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is dropped, so the byte that broke the sequence gets its own
            // chance as a lead.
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
        // At the start of the text there is nothing to continue, so a leading combining mark
        // counts as one.
        const bool joins = count > 0 && (afterJoiner || pairsFlag || extends(*codePoint));
        if (!joins) ++count;
        // A completed pair closes the flag, so three regional indicators in a row count as two
        // characters.
        openFlag = isRegionalIndicator(*codePoint) && !pairsFlag;
        afterJoiner = *codePoint == zeroWidthJoiner;
    }
    return count;
}

}  // namespace yipp
