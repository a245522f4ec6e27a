/*
 * Pins the numbers behind each sensitivity preset and the arithmetic done on them. A sensitivity
 * selects a set of limits, a bowl multiplies the memory threshold in that set, and a threshold is
 * finally turned into the unit in which usage is measured. The tables repeat the expected values
 * literally, so changing a preset or a factor means changing it here too. The balanced preset
 * matters twice, since it also supplies the defaults for limits built from only a CPU and a memory
 * pair.
 */
#include "core/judgement/limits.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/judgement/bowl.hpp"
#include "core/judgement/sensitivity.hpp"

namespace yipp {
namespace {

// 16 · 2^30 bytes, used as the machine's total memory.
constexpr uint64_t sixteenGiB = 17'179'869'184ULL;

// From chill to paranoid each threshold and window shrinks, for example CPU from 200 over 600 s
// down to 50 over 60 s. The codes are the ones stored in JSON, so they must stay tied to the same
// case.
TEST(Sensitivity, PresetTableColumns) {
    using MP = MemoryPressure;
    using TL = ThermalLevel;
    struct Case {
        Sensitivity sensitivity;
        int64_t code;
        const char* name;
        Limits expected;
    };
    // The constructor has no disk parameter, so the disk limit is set on a copy afterwards.
    const auto withDisk = [](Limits limits, Limit disk) {
        limits.disk = disk;
        return limits;
    };
    const Case cases[] = {
        {Sensitivity::chill, 0, "Chill",
         withDisk(Limits({200, 600}, {0.25, 900}, MP::critical, TL::critical, 0.90, 0.50, 1800),
                  {100, 600})},
        {Sensitivity::relaxed, 1, "Relaxed",
         withDisk(Limits({150, 300}, {0.20, 600}, MP::critical, TL::serious, 0.85, 0.40, 1200),
                  {75, 300})},
        {Sensitivity::balanced, 2, "Balanced",
         withDisk(Limits({100, 180}, {0.15, 300}, MP::critical, TL::serious, 0.75, 0.33, 600),
                  {50, 180})},
        {Sensitivity::alert, 3, "Alert",
         withDisk(Limits({70, 120}, {0.10, 180}, MP::warning, TL::serious, 0.60, 0.25, 300),
                  {30, 120})},
        {Sensitivity::paranoid, 4, "Paranoid",
         withDisk(Limits({50, 60}, {0.05, 120}, MP::warning, TL::fair, 0.50, 0.20, 180), {15, 60})},
    };
    // Must stop the test on a mismatch, because the loop indexes allSensitivities by the table's
    // position.
    ASSERT_EQ(std::size(cases), allSensitivities.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allSensitivities[i], c.sensitivity) << "declaration order";
        EXPECT_EQ(code(c.sensitivity), c.code);
        EXPECT_EQ(sensitivityFromCode(c.code), c.sensitivity);
        EXPECT_EQ(displayName(c.sensitivity), c.name);
        EXPECT_EQ(limits(c.sensitivity), c.expected);
    }
    // One below and one above the valid codes 0 to 4 give nullopt instead of the nearest case.
    EXPECT_EQ(sensitivityFromCode(-1), std::nullopt);
    EXPECT_EQ(sensitivityFromCode(5), std::nullopt);
}

TEST(Limits, TwoLimitConstructorAndDefaultAreTheBalancedPreset) {
    const Limits balanced = limits(Sensitivity::balanced);
    EXPECT_EQ(Limits(balanced.cpu, balanced.memory), balanced);
    EXPECT_EQ(Limits(), balanced);

    const Limits custom({42, 7}, {0.5, 9});
    EXPECT_EQ(custom.cpu, (Limit{42, 7}));
    EXPECT_EQ(custom.memory, (Limit{0.5, 9}));
    EXPECT_EQ(custom.runawayWindow, 600);
    EXPECT_EQ(custom.memoryStrainAt, MemoryPressure::critical);
}

TEST(Limits, LookupByResource) {
    const Limits limits({1, 2}, {3, 4});
    EXPECT_EQ(limits[Resource::cpu], (Limit{1, 2}));
    EXPECT_EQ(limits[Resource::memory], (Limit{3, 4}));
    // The constructor was given no disk limit, so the lookup finds the balanced one.
    EXPECT_EQ(limits[Resource::disk], (Limit{50, 180}));
}

TEST(Bowl, CasesInOrderWithFactorsAndNames) {
    struct Case {
        Bowl bowl;
        const char* text;
        double factor;
        const char* name;
    };
    const Case cases[] = {
        {Bowl::regular, "regular", 1.0, "Regular"},
        {Bowl::big, "big", 1.5, "Big"},
        {Bowl::huge, "huge", 2.0, "Huge"},
        {Bowl::bottomless, "bottomless", INFINITY, "Bottomless"},
    };
    ASSERT_EQ(std::size(cases), allBowls.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(allBowls[i], c.bowl);
        EXPECT_EQ(toString(c.bowl), c.text);
        EXPECT_EQ(bowlFromString(c.text), c.bowl);
        EXPECT_EQ(factor(c.bowl), c.factor);
        EXPECT_EQ(displayName(c.bowl), c.name);
        EXPECT_EQ(nlohmann::json(c.bowl).get<Bowl>(), c.bowl);
    }
    // The lookup is case-sensitive and does not accept the display name.
    EXPECT_EQ(bowlFromString("Big"), std::nullopt);
    EXPECT_EQ(bowlFromString(""), std::nullopt);
}

TEST(Limits, FedScalesOnlyTheMemoryThreshold) {
    const Limits paranoid = limits(Sensitivity::paranoid);
    EXPECT_EQ(paranoid.fed(Bowl::regular), paranoid);

    Limits expected = paranoid;
    // Doubling a double is exact, so whole sets of limits can be compared with plain equality.
    expected.memory.threshold = 0.05 * 2.0;
    EXPECT_EQ(paranoid.fed(Bowl::huge), expected);

    const Limits bottomless = paranoid.fed(Bowl::bottomless);
    EXPECT_TRUE(std::isinf(bottomless.memory.threshold));
    // Taking over the infinite threshold leaves the remaining members to be compared.
    expected.memory.threshold = bottomless.memory.threshold;
    EXPECT_EQ(bottomless, expected) << "CPU, windows and strain settings unchanged";
}

TEST(Limits, ThresholdValueIsBytesForMemoryAndPercentForCPU) {
    const Limits balanced = limits(Sensitivity::balanced);
    // Memory thresholds are shares of the total: 0.15 of 16 GiB is about 2.58e9 bytes.
    EXPECT_DOUBLE_EQ(balanced.thresholdValue(Resource::memory, sixteenGiB),
                     0.15 * 17'179'869'184.0);
    EXPECT_EQ(balanced.thresholdValue(Resource::cpu, sixteenGiB), 100);
    // The total plays no part for CPU, so even a total of 0 leaves the threshold at 100.
    EXPECT_EQ(balanced.thresholdValue(Resource::cpu, 0), 100);
    EXPECT_EQ(balanced.thresholdValue(Resource::disk, sixteenGiB), 50e6) << "MB/s as bytes/s";
}

}  // namespace
}  // namespace yipp
