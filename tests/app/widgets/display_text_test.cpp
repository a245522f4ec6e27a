/*
 * Checks how DisplayText prepares names for a single line: replacing or removing awkward
 * characters, isolating right-to-left text and shortening by visible characters.
 */
#include "app/widgets/display_text.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(DisplayText, MakesNamesHarmlessForOneLine) {
    struct Case {
        std::string raw;
        QString shown;
    };
    // Line breaks, NUL and invalid bytes turn into U+FFFD, tabs and Unicode line or paragraph
    // separators into spaces, and direction marks vanish. The NUL case passes its length of 8,
    // since a std::string built from the bare literal would end at the NUL.
    const Case cases[] = {
        {"Firefox", "Firefox"},
        {"", ""},
        {"two\nlines\r", QString::fromUtf8("two\uFFFDlines\uFFFD")},
        {"tab\there", "tab here"},
        {"para\u2029graph\u2028", "para graph "},
        {"\u202Eevil\u202C\u2066x\u2069\u200F", "evilx"},
        {std::string("nul\0byte", 8), QString::fromUtf8("nul\uFFFDbyte")},
        {"caf\xc3", QString::fromUtf8("caf\uFFFD")},
        {"\U0001F9B4 bone", QString::fromUtf8("\U0001F9B4 bone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(DisplayText::sanitized(c.raw), c.shown);
    }
}

TEST(DisplayText, IsolatesOnlyRightToLeftText) {
    EXPECT_EQ(DisplayText::isolated("Safari"), "Safari");
    const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD");
    EXPECT_EQ(DisplayText::isolated(hebrew), QChar(u'\u2068') + hebrew + QChar(u'\u2069'));
}

TEST(DisplayText, ShortensByReadableCharacters) {
    // The ellipsis counts toward the limit: five letters with a limit of 4 keep three.
    EXPECT_EQ(DisplayText::shortened("abcd", 4), "abcd");
    EXPECT_EQ(DisplayText::shortened("abcde", 4), QString::fromUtf8("abc\u2026"));
    EXPECT_EQ(DisplayText::shortened("", 4), "");
    // A flag is two code points and an emoji is two UTF-16 units; neither is split.
    const QString flags =
        QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F9B4\U0001F9B4");
    EXPECT_EQ(DisplayText::shortened(flags, 3),
              QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\u2026"));
    EXPECT_EQ(DisplayText::forSentence(std::string(100, 'x')).size(), 63u + 3u)
        << "63 letters and a 3-byte ellipsis";
}

}  // namespace
}  // namespace yipp
