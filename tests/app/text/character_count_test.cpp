#include "app/text/character_count.hpp"

#include <gtest/gtest.h>

#include "app/text/character_extenders.hpp"

namespace yipp {
namespace {

TEST(CharacterCount, CountsWhatAReaderSeesAsOneCharacter) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},
        {"Safari", 6},
        {"caf\u00e9", 4},
        {"cafe\u0301", 4},
        {"\u65e5\u672c\u8a9e", 3},
        {"\U0001F44D\U0001F3FD", 1},                        // thumbs up, skin tone
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // family
        {"\U0001F1E9\U0001F1EA", 1},                        // one flag
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},    // two flags
        {"\u2764\uFE0F", 1},                                // heart with selector
        {"\u0915\u093F", 1},                                // Devanagari ki
        {"\u0E01\u0E31", 1},                                // Thai ko with mai han-akat
        {"\u0E04\u0E33", 1},                                // Thai kham
        {"\u1100\u1161\u11A8", 1},                          // Hangul gak from jamo
        {"\u1000\u102C", 2},                                // Myanmar: the aa stands apart
        {"\u0301a", 2},                                     // a lone leading mark
        {"a\xff\x62", 3},                                   // an invalid byte between a and b
        {"\xe6\x97", 2},                                    // truncated sequence
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(characterCount(text), expected) << text;
    }
}

// The lookup is a binary search, which needs the ranges in order and apart.
TEST(CharacterCount, ExtenderRangesAscendWithoutOverlap) {
    for (std::size_t index = 0; index < characterExtenders.size(); ++index) {
        EXPECT_LE(characterExtenders[index].first, characterExtenders[index].last) << index;
        if (index > 0) {
            EXPECT_LT(characterExtenders[index - 1].last, characterExtenders[index].first) << index;
        }
    }
}

}  // namespace
}  // namespace yipp
