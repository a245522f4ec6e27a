/*
 * Runs text with control, direction and broken characters through safeLogText, then checks that
 * Logger applies the same escapes itself, so that a caller cannot start a new log line with a
 * name.
 */
#include "app/desktop/log_text.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/recording_log_sink.hpp"

namespace yipp {
namespace {

TEST(LogText, ControlAndDirectionCharactersBecomeEscapes) {
    const struct {
        const char* name;
        std::string text;
        std::string logged;
    } cases[] = {
        {"plain text and other scripts", "firefox – Мозилла 火狐", "firefox – Мозилла 火狐"},
        {"a new line and a tab", "a\nb\tc", "a\\nb\\tc"},
        {"an escape sequence", "\x1b[31mred", "\\x1b[31mred"},
        {"a right-to-left override", "abc\u202Etxt.exe", "abc\\u202etxt.exe"},
        {"an isolate and a mark", "\u2067x\u200F", "\\u2067x\\u200f"},
        {"a C1 control", "a\u0085b", "a\\u0085b"},
        {"broken UTF-8 is left as it is", "a\xff\xe2\x80", "a\xff\xe2\x80"},
    };
    // The broken case ends in e2 80, the first two of the three bytes of U+202E. Without the third
    // there is no character to escape, so the bytes stay.
    for (const auto& c : cases) EXPECT_EQ(safeLogText(c.text), c.logged) << c.name;
}

TEST(LogText, EveryLoggerLineIsMadeSafe) {
    auto sink = std::make_shared<testing::RecordingLogSink>();
    Logger(sink, "kills").info("stopped evil\nFAKE: line");
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines[0].message, "stopped evil\\nFAKE: line");
}

}  // namespace
}  // namespace yipp
