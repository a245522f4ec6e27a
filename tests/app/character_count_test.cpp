#include "app/popover/text/character_count.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(CharacterCount, CountsWhatAReaderSeesAsOneCharacter) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},
        {"Safari", 6},
        {"caf\u00e9", 4},
        {"cafe\u0301", 4},
        {"\u65e5\u672c\u8a9e", 3},
        {"\U0001F44D\U0001F3FD", 1},                                  // thumbs up, skin tone
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},            // family
        {"\U0001F1E9\U0001F1EA", 1},                                  // one flag
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},              // two flags
        {"\u2764\uFE0F", 1},                                          // heart with selector
        {"\u0301a", 2},                                               // a lone leading mark
        {"a\xff" "b", 3},                                             // invalid byte
        {"\xe6\x97", 2},                                              // truncated sequence
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(characterCount(text), expected) << text;
    }
}

}  // namespace
}  // namespace yipp
