/*
 * Pins the exact text Formatting produces for resource values, durations, memory bowls and limits.
 * Most tests run a table of inputs and expected strings, including negative and non-finite
 * numbers. The bowl and limit tests also pass the machine's memory size, because a memory
 * threshold is a fraction of it.
 */
#include "app/text/formatting.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace yipp {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(FormattingValue, RoundsCPUHalfAwayFromZero) {
    const std::pair<double, const char*> cases[] = {
        {99.5, "100%"}, {0, "0%"},     {149.6, "150%"}, {149.4, "149%"}, {0.5, "1%"},
        {-0.4, "0%"},   {-1.5, "-2%"}, {812.0, "812%"}, {nan, "0%"},     {infinity, "0%"}};
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(Formatting::value(x, Resource::cpu), expected) << x;
    }
}

// Trailing zeros are dropped, so 3 TB has no decimals while 1.011 GB shows as 1.01 GB. Fractions
// of a byte are cut off: 1.9 is 1 byte. The huge 1e30 stops at 16 EB, which is 2^64 bytes.
TEST(FormattingValue, WritesMemoryInBinaryUnits) {
    const std::pair<double, const char*> cases[] = {
        {1'610'612'736, "1.5 GB"},
        {0.15 * 17'179'869'184.0, "2.4 GB"},
        {1024, "1 KB"},
        {1024 * 700 + 100, "700 KB"},
        {5 * 1'048'576.0, "5 MB"},
        {1'048'576 * 2.3, "2.3 MB"},
        {1'048'575, "1 MB"},  // 1023.999 KB rounds up into the next unit
        {1'073'741'824.0 * 1.011, "1.01 GB"},
        {1'099'511'627'776.0 * 3, "3 TB"},
        {512, "512 bytes"},
        {1.9, "1 byte"},
        {0, "0 bytes"},
        {-5, "0 bytes"},
        {nan, "0 bytes"},
        {1e30, "16 EB"},
    };
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(Formatting::value(x, Resource::memory), expected) << x;
    }
}

TEST(FormattingValue, WritesDiskInDecimalMegabytesPerSecond) {
    const std::pair<double, const char*> cases[] = {
        {180e6, "180 MB/s"}, {180.4e6, "180 MB/s"}, {2.54e6, "2.5 MB/s"}, {9.96e6, "10 MB/s"},
        {0.04e6, "0 MB/s"},  {0, "0 MB/s"},         {-5, "0 MB/s"},       {nan, "0 MB/s"},
    };
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(Formatting::value(x, Resource::disk), expected) << x;
    }
    // A memory size of 0 does no harm here, because the disk threshold is an absolute rate.
    EXPECT_EQ(Formatting::limit(Limits(), Resource::disk, 0), "Barks at 50 MB/s after 3m");
}

// Seconds are cut, not rounded (59.9 gives 59s), and disappear from one hour on (3659 gives 1h).
// Hours don't roll over into days. Negative input reads 0s, non-finite input gives an empty
// string.
TEST(FormattingDuration, ShowsNonzeroUnitsAndSwitchesToHoursAtOneHour) {
    const std::pair<double, const char*> cases[] = {
        {90, "1m 30s"}, {3900, "1h 5m"}, {7200, "2h"},  {45, "45s"},       {-5, "0s"},
        {0, "0s"},      {60, "1m"},      {59.9, "59s"}, {3599, "59m 59s"}, {3600, "1h"},
        {3659, "1h"},   {90000, "25h"},  {nan, ""},     {infinity, ""},    {-infinity, ""}};
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(Formatting::duration(seconds), expected) << seconds;
    }
}

constexpr uint64_t sixteenGiB = 17'179'869'184ULL;

// With 16 GiB the regular allowance is 0.15 * 16 = 2.4 GB; big is 1.5 times that and huge twice.
TEST(FormattingBowl, PlainFormNamesTheBowlAndTechnicalFormGivesTheAllowance) {
    const Limits balanced;
    struct Case {
        Bowl bowl;
        bool technical;
        const char* expected;
    };
    const Case cases[] = {
        {Bowl::regular, false, "Regular"},
        {Bowl::big, false, "Big \u2014 a bit more"},
        {Bowl::huge, false, "Huge \u2014 lots more"},
        {Bowl::bottomless, false, "Bottomless \u2014 never bark about memory"},
        {Bowl::regular, true, "Regular \u2014 up to 2.4 GB"},
        {Bowl::big, true, "Big \u2014 up to 3.6 GB"},
        {Bowl::huge, true, "Huge \u2014 up to 4.8 GB"},
        {Bowl::bottomless, true, "Bottomless \u2014 no memory limit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Formatting::bowl(c.bowl, balanced, c.technical, sixteenGiB), c.expected);
    }
    // Infinity times 0 bytes is NaN, so this text can't come from the product of threshold and
    // memory alone.
    Limits unlimited;
    unlimited.memory.threshold = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Formatting::bowl(Bowl::regular, unlimited, true, 0),
              "Regular \u2014 no memory limit");
}

TEST(FormattingLimit, GivesTheThresholdAndTheWindow) {
    EXPECT_EQ(Formatting::limit(Limits(), Resource::cpu, sixteenGiB), "Barks at 100% after 3m");
    EXPECT_EQ(Formatting::limit(Limits(), Resource::memory, sixteenGiB),
              "Barks at 2.4 GB after 5m");
    // Each pair is a threshold and a window in seconds. Memory's 0.5 of 16 GiB is 8 GB, and 3900
    // seconds is 1h 5m.
    const Limits custom({150, 3900}, {0.5, 90});
    EXPECT_EQ(Formatting::limit(custom, Resource::cpu, sixteenGiB), "Barks at 150% after 1h 5m");
    EXPECT_EQ(Formatting::limit(custom, Resource::memory, sixteenGiB),
              "Barks at 8 GB after 1m 30s");
}

}  // namespace
}  // namespace yipp
