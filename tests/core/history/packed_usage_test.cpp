/*
 * Packs usage into small integers and then into bytes of variable length, checking rounding,
 * limits and the refusal of incomplete input.
 */
#include "core/history/packed_usage.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace yipp::packed_usage {
namespace {

constexpr uint64_t most = std::numeric_limits<uint64_t>::max();

TEST(PackedUsage, RoundsToTenthsOfAPercentAndWholeKiB) {
    struct Case {
        HistoryUsage usage;
        PackedUsage packed;
    };
    const EntityKey key = EntityKey::app("a.desktop");
    // 12.34 % becomes 123 tenths, and 1535 bytes round down to 1 KiB where 1536 round up to 2.
    // Negative and NaN percentages become 0, and too large ones stop at the 32-bit maximum.
    const Case cases[] = {
        {{key, "", 12.34, 250.06, 1535, 1536}, {7, 123, 2501, 1, 2}},
        {{key, "", 0, -3, 0, 511}, {7, 0, 0, 0, 0}},
        {{key, "", std::numeric_limits<double>::quiet_NaN(), 1e12, most, 512},
         {7, 0, std::numeric_limits<uint32_t>::max(), most / 1024 + 1, 1}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(pack(7, each.usage), each.packed) << each.usage.meanCpuPercent;
    }
    HistoryUsage back;
    unpack(PackedUsage{7, 123, 2501, 1, most}, back);
    EXPECT_DOUBLE_EQ(back.meanCpuPercent, 12.3);
    EXPECT_DOUBLE_EQ(back.peakCpuPercent, 250.1);
    EXPECT_EQ(back.meanMemoryBytes, 1024u);
    // Turning this many KiB into bytes would overflow, so the result stays at the maximum.
    EXPECT_EQ(back.peakMemoryBytes, most);
}

TEST(PackedUsage, BytesComeBackAsTheyWentAndCutBytesAreRefused) {
    const std::vector<PackedUsage> usages{
        {1, 0, 127, 128, 16'383},
        {std::numeric_limits<int64_t>::max(), 1000, 16'384, most, 3'000'000},
    };
    const std::string bytes = encode(usages);
    EXPECT_EQ(decode(bytes), usages);
    // Each byte carries seven bits, lowest first, and a set top bit means more follow: 127 fits in
    // 7f, 128 needs 80 01. The explicit length keeps the zero byte from ending the string.
    EXPECT_EQ(encode({{1, 0, 127, 128, 16'383}}), std::string("\x01\x00\x7f\x80\x01\xff\x7f", 7));
    EXPECT_EQ(decode(""), std::vector<PackedUsage>{});
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, bytes.size() - 1}) {
        EXPECT_EQ(decode(std::string_view(bytes).substr(0, cut)), std::nullopt) << cut;
    }
    // An entity id past the signed range is not one the file made.
    EXPECT_EQ(decode(encode({{-1, 0, 0, 0, 0}})), std::nullopt);
}

}  // namespace
}  // namespace yipp::packed_usage
