#include "app/text/lines.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace yipp {
namespace {

const std::vector<std::string> twoSkinLines{"{app} bark one", "{app} bark two"};

std::vector<Lines::Table> allTables() {
    return {Lines::napping,     Lines::proud,           Lines::sulking,     Lines::sniffing,
            Lines::memoryGrowl, Lines::cpuGrowl,        Lines::memoryBark,  Lines::cpuBark,
            Lines::runaway,     Lines::memoryNoCulprit, Lines::cpuNoCulprit};
}

TEST(LinesTables, HaveTheirSizesAndUseTheExactCharacters) {
    const std::vector<std::size_t> sizes{6, 6, 5, 5, 5, 6, 6, 7, 5, 2, 2};
    std::vector<std::size_t> actual;
    for (Lines::Table table : allTables()) {
        actual.push_back(table.size());
        for (std::string_view line : table) {
            EXPECT_EQ(line.find("..."), std::string_view::npos) << line;
            EXPECT_EQ(line.find("\u2019"), std::string_view::npos)
                << line;  // typographic apostrophe
        }
    }
    EXPECT_EQ(actual, sizes);
    EXPECT_EQ(Lines::napping[0], "All quiet. Zzz\u2026");
    EXPECT_EQ(Lines::proud[3], "Who's a good human? You are! \U0001F9B4");
    EXPECT_EQ(Lines::sulking[0], "Fine. I'll just keep an eye on {app}. \U0001F644");
    EXPECT_EQ(Lines::runaway[1], "One of {app}'s helpers won't stop spinning.");
}

TEST(LinesPick, UsesTheSeedModuloThePoolSize) {
    const auto extendedBark = Lines::barkPool(Lines::cpuBark, twoSkinLines);
    struct Case {
        std::vector<std::string_view> pool;
        int64_t seed;
        std::string_view expected;
    };
    const Case cases[] = {
        {extendedBark, 13, Lines::cpuBark[4]},                                    // 13 mod 9
        {{Lines::cpuBark.begin(), Lines::cpuBark.end()}, 13, Lines::cpuBark[6]},  // 13 mod 7
        {{Lines::cpuBark.begin(), Lines::cpuBark.end()}, -13, Lines::cpuBark[6]},
        {extendedBark, -13, Lines::cpuBark[4]},
        {extendedBark, 8, "{app} bark two"},
        {{Lines::napping.begin(), Lines::napping.end()}, 0, Lines::napping[0]},
        {{Lines::napping.begin(), Lines::napping.end()},
         std::numeric_limits<int64_t>::min(),
         Lines::napping[2]},  // 2^63 mod 6
        {{}, 5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines::pick(c.pool, c.seed), c.expected) << c.seed;
    }
    EXPECT_EQ(Lines::pick(extendedBark, 13), "{app} chewed the CPU like a new shoe! ({value})");
}

TEST(LinesPick, OnlyTheBarkPoolGrowsBySkinLines) {
    const auto memory = Lines::barkPool(Lines::memoryBark, twoSkinLines);
    ASSERT_EQ(memory.size(), 8u);
    EXPECT_EQ(memory[5], Lines::memoryBark[5]);
    EXPECT_EQ(memory[6], "{app} bark one");
    EXPECT_EQ(Lines::barkPool(Lines::cpuBark, {}).size(), 7u);
}

TEST(LinesPick, HourSeedCountsWholeHoursTowardZero) {
    const std::pair<double, int64_t> cases[] = {
        {0, 0},     {3599.9, 0}, {7200.5, 2},
        {-3599, 0}, {-3600, -1}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, 0}};
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(Lines::hourSeed(Date{seconds}), expected) << seconds;
    }
}

TEST(LinesFill, ReplacesPlaceholdersInOrderAndLeavesMissingOnesEmpty) {
    struct Case {
        std::string_view line;
        std::optional<std::string_view> app, value, duration;
        std::string expected;
    };
    const Case cases[] = {
        {Lines::sulking[4], "Safari", std::nullopt, std::nullopt,
         "Safari,  now. Not that I'm counting."},
        {Lines::cpuBark[5], "Xcode", "250%", "3m", "YIPP! Xcode: 250% for 3m!"},
        {Lines::cpuBark[5], std::nullopt, std::nullopt, std::nullopt, "YIPP! Something:  for !"},
        {"{app} {app}", "A", std::nullopt, std::nullopt, "A A"},
        {"{app}", "{value}", "1 GB", std::nullopt, "1 GB"},  // later passes see earlier results
        {"{app}", "{app}", std::nullopt, std::nullopt, "{app}"},
        {"{APP} {value", "A", "v", std::nullopt, "{APP} {value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines::fill(c.line, c.app, c.value, c.duration), c.expected) << c.line;
    }
}

TEST(LinesStrainLine, TakesTheFirstRuleThatApplies) {
    const auto machine = [](ThermalLevel thermal, bool onBattery, bool lowPower) {
        MachineState state = MachineState::calm(8, 8'589'934'592ULL);
        state.thermal = thermal;
        state.onBattery = onBattery;
        state.lowPowerMode = lowPower;
        return state;
    };
    using TL = ThermalLevel;
    struct Case {
        Strain strain;
        MachineState machine;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{true, true}, machine(TL::critical, true, true), "Your computer is short on memory."},
        {{true, false}, machine(TL::nominal, false, false), "Your computer is short on memory."},
        {{false, false}, machine(TL::critical, true, true), std::nullopt},
        {{false, true}, machine(TL::serious, true, false), "Your computer is running hot."},
        {{false, true}, machine(TL::fair, true, true), "Your computer is working hard on battery."},
        {{false, true},
         machine(TL::nominal, false, true),
         "Your computer is working hard in power saver mode."},
        {{false, true}, machine(TL::fair, false, false), "Your computer is working hard."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines::strainLine(c.strain, c.machine), c.expected);
    }
}

TEST(LinesNoCulpritLine, PicksByTheParityOfTheNamesCharacters) {
    const auto named = [](std::string name) {
        Entity entity;
        entity.displayName = std::move(name);
        return std::optional<Entity>(entity);
    };
    struct Case {
        Strain strain;
        std::optional<Entity> topApp;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{false, false}, named("Xcode"), std::nullopt},
        {{false, true}, std::nullopt, "Nobody I can see is to blame."},
        {{true, false}, named("Xcode"), "Everyone's eating normally. Xcode eats the most."},
        {{true, false}, named("Safari"), "Nobody's misbehaving. Safari just eats the most."},
        {{true, true}, named("Safari"), "Nobody's misbehaving. Safari just eats the most."},
        {{false, true}, named("Xcode"), "Everyone's working normally. Xcode works hardest."},
        {{false, true}, named("Safari"), "Nobody's misbehaving. Safari is just the busiest."},
        // Five characters in thirteen bytes: line 1.
        {{false, true},
         named("Caf\u00e9\U0001F1E9\U0001F1EA"),
         "Everyone's working normally. Caf\u00e9\U0001F1E9\U0001F1EA works hardest."},
        {{false, true}, named("{value}"), "Everyone's working normally. {value} works hardest."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines::noCulpritLine(c.strain, c.topApp), c.expected);
    }
}

}  // namespace
}  // namespace yipp
