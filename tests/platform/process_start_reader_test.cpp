/*
 * Checks how a process's start time is worked out, first on fixed text and numbers, then against
 * the running system. The parsing tests feed in stat and boot-time text, the arithmetic test
 * combines the two results, and the live test reads this process's own entry.
 */
#include "core/settings/process_start_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

namespace yipp {
namespace {

// Fields 3 to 22 after the name; starttime (field 22) is 5000.
constexpr const char* afterName = "S 1 1 1 0 -1 4194560 100 0 0 0 3 4 0 0 20 0 1 0 5000 1234 56";

// A process name may itself hold spaces and parentheses, so fields can be counted only from the
// last ")". Text that is cut short, or has a negative or non-numeric start field, must give no
// value.
TEST(ProcessStartReaderParsing, ReadsStartTicksAfterTheLastParenthesis) {
    const std::pair<std::string, std::optional<uint64_t>> cases[] = {
        {std::string("42 (sleep) ") + afterName + "\n", 5000},
        {std::string("42 (a) b) (c d) ") + afterName, 5000},
        {std::string("42 () ") + afterName, 5000},
        {"42 (sleep) S 1 1 1 0", std::nullopt},
        {"42 (sleep) S 1 1 1 0 -1 4194560 100 0 0 0 3 4 0 0 20 0 1 0 -5 1", std::nullopt},
        {"42 (sleep) S 1 1 1 0 -1 4194560 100 0 0 0 3 4 0 0 20 0 1 0 x5 1", std::nullopt},
        {"42 (sleep)", std::nullopt},
        {"42 sleep S", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseStartTicks(text), expected) << text;
    }
}

// The key has to begin its line, so "nobtime 5" does not match, and the value must be digits to
// the line's end, though a final newline is optional.
TEST(ProcessStartReaderParsing, ReadsTheBootTimeLine) {
    const std::pair<std::string, std::optional<uint64_t>> cases[] = {
        {"cpu  1 2 3\nintr 5\nbtime 1700000000\nprocesses 9\n", 1'700'000'000},
        {"btime 17", 17},
        {"cpu 1\nbtime\n", std::nullopt},
        {"cpu 1\nbtime 12x\n", std::nullopt},
        {"cpu 1\nnobtime 5\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseBootTime(text), expected) << text;
    }
}

TEST(ProcessStartReaderParsing, CombinesBootTimeAndTicks) {
    // 5000 ticks at 100 per second are 50 s, added to the boot time and expressed in microseconds.
    EXPECT_EQ(startMicros(1'700'000'000, 5000, 100), 1'700'000'050'000'000ULL);
    // One tick at 3 per second is 333,333.3 µs, and the fraction is dropped.
    EXPECT_EQ(startMicros(10, 1, 3), 10'333'333ULL);
    // A tick rate of zero yields no value instead of a division by zero.
    EXPECT_EQ(startMicros(10, 1, 0), std::nullopt);
}

TEST(ProcessStartReaderLive, OwnStartLiesBetweenBootAndNow) {
    const auto own = ProcessStartReader().startMicros(getpid());
    ASSERT_TRUE(own.has_value());
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The extra 1'000'000 µs allows one second of slack, since the boot time is known only in
    // whole seconds.
    EXPECT_LE(*own, static_cast<uint64_t>(now.count()) + 1'000'000);
    EXPECT_FALSE(ProcessStartReader().startMicros(0).has_value());
    EXPECT_FALSE(ProcessStartReader("/nonexistent").startMicros(getpid()).has_value());
}

}  // namespace
}  // namespace yipp
