/*
 * These tests pin down how usage numbers are rounded into small integers, turned into bytes and
 * read back. Packing clamps whatever does not fit, and decoding gives either the full list or
 * nothing at all, never a partial list. The form number passed to decode decides whether an entity
 * takes five numbers or seven.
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
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves round up: 1535 bytes is just under 1.5 KiB and gives 1, while 1536 gives 2. Negative
    // and NaN inputs become 0, and values too large stop at the 32-bit maximum. The largest byte
    // count must round up without wrapping, hence most / 1024 + 1.
    const Case cases[] = {
        {{key, "", 12.34, 250.06, 1535, 1536, 180e6, 511}, {7, 123, 2501, 1, 2, 175'781, 0}},
        {{key, "", 0, -3, 0, 511, -1, 512}, {7, 0, 0, 0, 0, 0, 1}},
        {{key, "", nan, 1e12, most, 512, nan, 1e30},
         {7, 0, std::numeric_limits<uint32_t>::max(), most / 1024 + 1, 1, 0,
          std::numeric_limits<uint32_t>::max()}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(pack(7, each.usage), each.packed) << each.usage.meanCpuPercent;
    }
    HistoryUsage back;
    // A peak of that many KiB would overflow when multiplied by 1024, so it stops at the largest
    // byte count.
    unpack(PackedUsage{7, 123, 2501, 1, most, 175'781, 3}, back);
    EXPECT_DOUBLE_EQ(back.meanCpuPercent, 12.3);
    EXPECT_DOUBLE_EQ(back.peakCpuPercent, 250.1);
    EXPECT_EQ(back.meanMemoryBytes, 1024u);
    EXPECT_EQ(back.peakMemoryBytes, most);
    EXPECT_DOUBLE_EQ(back.meanDiskBytesPerSecond, 175'781.0 * 1024);
    EXPECT_DOUBLE_EQ(back.peakDiskBytesPerSecond, 3072);
}

TEST(PackedUsage, BytesComeBackAsTheyWentAndCutBytesAreRefused) {
    const std::vector<PackedUsage> usages{
        {1, 0, 127, 128, 16'383, 0, 1},
        {std::numeric_limits<int64_t>::max(), 1000, 16'384, most, 3'000'000, 175'781, most},
    };
    const std::string bytes = encode(usages);
    EXPECT_EQ(decode(bytes), usages);
    EXPECT_EQ(decode(bytes, currentVersion), usages);
    // Numbers go out in groups of seven bits, lowest first, with the high bit set while more
    // follow: 127 takes one byte and 128 takes two. The explicit length keeps the zero bytes in
    // the string.
    EXPECT_EQ(encode({{1, 0, 127, 128, 16'383, 0, 1}}),
              std::string("\x01\x00\x7f\x80\x01\xff\x7f\x00\x01", 9));
    EXPECT_EQ(decode(""), std::vector<PackedUsage>{});
    // The cuts fall after the id, inside the number 128, before the seventh number, and inside the
    // last number of the second entity.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, std::size_t{8}, bytes.size() - 1}) {
        EXPECT_EQ(decode(std::string_view(bytes).substr(0, cut)), std::nullopt) << cut;
    }
    // An entity id past the signed range is not one the file made.
    EXPECT_EQ(decode(encode({{-1, 0, 0, 0, 0}})), std::nullopt);
}

// Rows written before the disk was kept hold five numbers an entity; they read with no disk.
TEST(PackedUsage, TheFirstFormReadsWithoutDiskAndAnUnknownFormNotAtAll) {
    const std::string firstForm(
        "\x01\x00\x7f\x80\x01\xff\x7f"
        "\x02\x0a\x14\x01\x02",
        12);
    EXPECT_EQ(decode(firstForm, withoutDisk),
              (std::vector<PackedUsage>{{1, 0, 127, 128, 16'383, 0, 0}, {2, 10, 20, 1, 2, 0, 0}}));
    EXPECT_EQ(decode(firstForm, withDisk), std::nullopt) << "ten numbers are no run of sevens";
    // Six bytes end in the middle of 16'383, whose second byte is missing.
    EXPECT_EQ(decode(firstForm.substr(0, 6), withoutDisk), std::nullopt);
    for (const int64_t unknown : {int64_t{0}, int64_t{3}, int64_t{-1}}) {
        EXPECT_EQ(decode(encode({{1, 2, 3, 4, 5, 6, 7}}), unknown), std::nullopt) << unknown;
    }
}

}  // namespace
}  // namespace yipp::packed_usage
