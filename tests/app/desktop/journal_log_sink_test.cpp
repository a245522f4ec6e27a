/*
 * Checks the bytes encode produces for both field forms, and the plain stderr line write gives
 * when the socket cannot be reached.
 */
#include "app/desktop/journal_log_sink.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(JournalLogSink, EncodesTheNativeProtocol) {
    EXPECT_EQ(
        JournalLogSink::encode(LogLevel::error, "coordinator", "saving usual usage failed: full"),
        "MESSAGE=saving usual usage failed: full\nPRIORITY=3\nSYSLOG_IDENTIFIER=yippYippCPU\n"
        "YIPP_CATEGORY=coordinator\n");
}

TEST(JournalLogSink, MultiLineValuesUseTheLengthPrefixedForm) {
    const std::string datagram = JournalLogSink::encode(LogLevel::info, "sound", "a\nb");
    // The value "a\nb" is three bytes, so the 64-bit little-endian length starts with 3. The
    // explicit size 8 is needed because the string would otherwise end at the first zero.
    const std::string expected =
        std::string("MESSAGE\n") + std::string("\x03\0\0\0\0\0\0\0", 8) + "a\nb\n";
    EXPECT_EQ(datagram.substr(0, expected.size()), expected);
}

TEST(JournalLogSink, FallsBackToStderrWithoutAJournal) {
    JournalLogSink sink("/nonexistent/journal/socket");
    EXPECT_FALSE(sink.isConnected());
    ::testing::internal::CaptureStderr();
    sink.write(LogLevel::info, "coordinator", "action on x force=0 result=sent");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "yippYippCPU[coordinator] info: action on x force=0 result=sent\n");
}

}  // namespace
}  // namespace yipp
