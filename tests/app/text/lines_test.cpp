/*
 * Checks the dog's spoken lines: the tables themselves, how a seed picks a line, how placeholders
 * are filled, and which line describes a strained machine. Expected texts are mostly taken from
 * the Lines constants, so rewording a line seldom breaks a test, while changing the priority of
 * rules or the way a line is picked does. Across these tests memory strain outranks CPU strain,
 * which outranks disk strain.
 */
#include "app/text/lines.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace yipp {
namespace {

const std::vector<std::string> twoSkinLines{"{app} bark one", "{app} bark two"};

// This list is kept by hand: a new table gets the placeholder and punctuation checks only once it
// is added here.
std::vector<Lines::Table> allTables() {
    return {Lines::napping,     Lines::proud,       Lines::sulking,         Lines::sniffing,
            Lines::memoryGrowl, Lines::cpuGrowl,    Lines::memoryBark,      Lines::cpuBark,
            Lines::runaway,     Lines::loneRunaway, Lines::memoryNoCulprit, Lines::cpuNoCulprit,
            Lines::diskGrowl,   Lines::diskBark,    Lines::diskNoCulprit};
}

TEST(LinesTables, ALoneProcessIsNeverCalledAHelper) {
    for (std::string_view line : Lines::loneRunaway) {
        EXPECT_EQ(line.find("helper"), std::string_view::npos) << line;
        EXPECT_EQ(line.find("a process"), std::string_view::npos) << line;
    }
}

TEST(LinesTables, EveryLineFillsCompletelyWithPlainCharacters) {
    for (Lines::Table table : allTables()) {
        ASSERT_FALSE(table.empty());
        for (std::string_view line : table) {
            // The three values contain no brace, so a "{" left in the result must come from the
            // line itself, such as a misspelled placeholder.
            const std::string filled = Lines::fill(line, "A", "1", "2s");
            EXPECT_FALSE(filled.empty());
            EXPECT_EQ(filled.find('{'), std::string::npos) << "an unknown placeholder: " << line;
            // Typed as plain text: an ellipsis character, never three dots; straight apostrophes.
            EXPECT_EQ(line.find("..."), std::string_view::npos) << line;
            EXPECT_EQ(line.find("\u2019"), std::string_view::npos) << line;
        }
    }
}

// The sign is ignored: -13 becomes 13, and 13 mod 3 = 1 picks "b". The smallest int64_t has no
// positive counterpart in that type, so its magnitude must be taken without plain negation.
TEST(LinesPick, UsesTheSeedsMagnitudeModuloThePoolSize) {
    const std::vector<std::string_view> pool{"a", "b", "c"};
    const std::pair<int64_t, std::string_view> cases[] = {
        {0, "a"},   {4, "b"},  {13, "b"},
        {-13, "b"}, {-2, "c"}, {std::numeric_limits<int64_t>::min(), "c"},  // 2^63 mod 3
    };
    for (const auto& [seed, expected] : cases) EXPECT_EQ(Lines::pick(pool, seed), expected) << seed;
    // An empty pool has no size to divide by, so it must give an empty line instead.
    EXPECT_EQ(Lines::pick({}, 5), "");
}

TEST(LinesPick, TheBarkPoolIsTheTableFollowedByTheSkinsLines) {
    for (Lines::Table table : {Lines::Table(Lines::memoryBark), Lines::Table(Lines::cpuBark),
                               Lines::Table(Lines::diskBark)}) {
        const auto pool = Lines::barkPool(table, twoSkinLines);
        // The size has to match before going on, because the checks below read table.size()
        // entries and the one after them.
        ASSERT_EQ(pool.size(), table.size() + 2);
        EXPECT_TRUE(std::equal(table.begin(), table.end(), pool.begin()));
        EXPECT_EQ(pool[table.size()], "{app} bark one");
        EXPECT_EQ(pool.back(), "{app} bark two");
        EXPECT_EQ(Lines::barkPool(table, {}).size(), table.size());
    }
}

// Division by 3600 truncates, so -3599 still gives 0 and only -3600 reaches -1. NaN and 1e300
// don't fit an int64_t, and converting them would be undefined behaviour, so they must yield 0.
TEST(LinesPick, HourSeedCountsWholeHoursTowardZero) {
    const std::pair<double, int64_t> cases[] = {
        {0, 0},     {3599.9, 0}, {7200.5, 2},
        {-3599, 0}, {-3600, -1}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, 0}};
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(Lines::hourSeed(Date{seconds}), expected) << seconds;
    }
}

// A missing app becomes "Something", while a missing value or duration becomes nothing and leaves
// its spaces behind. The app goes in before the value, so an app named "{value}" turns into "1
// GB". One named "{app}" stays as it is, because a pass doesn't search the text it has just
// inserted. Matching is case-sensitive and needs the closing brace.
TEST(LinesFill, ReplacesPlaceholdersInOrderAndLeavesMissingOnesEmpty) {
    struct Case {
        std::string_view line;
        std::optional<std::string_view> app, value, duration;
        std::string expected;
    };
    const Case cases[] = {
        {"{app}, {duration} now.", "Safari", std::nullopt, std::nullopt, "Safari,  now."},
        {"YIPP! {app}: {value} for {duration}!", "Xcode", "250%", "3m",
         "YIPP! Xcode: 250% for 3m!"},
        {"YIPP! {app}: {value} for {duration}!", std::nullopt, std::nullopt, std::nullopt,
         "YIPP! Something:  for !"},
        {"{app} {app}", "A", std::nullopt, std::nullopt, "A A"},
        {"{app}", "{value}", "1 GB", std::nullopt, "1 GB"},  // later passes see earlier results
        {"{app}", "{app}", std::nullopt, std::nullopt, "{app}"},
        {"{APP} {value", "A", "v", std::nullopt, "{APP} {value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines::fill(c.line, c.app, c.value, c.duration), c.expected) << c.line;
    }
}

// Strain's fields are memory, CPU and disk, in that order. Under CPU strain the order is heat,
// battery, low power mode, then the plain line. Serious heat is enough for the hot line but fair
// heat isn't, so fair on battery gives the battery line. Without strain there is no line, however
// hot the machine is.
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
        {{true, true}, machine(TL::critical, true, true), std::string(Lines::shortOnMemory)},
        {{true, false}, machine(TL::nominal, false, false), std::string(Lines::shortOnMemory)},
        {{false, false}, machine(TL::critical, true, true), std::nullopt},
        {{false, true}, machine(TL::serious, true, false), std::string(Lines::runningHot)},
        {{false, true}, machine(TL::fair, true, true), std::string(Lines::workingHardOnBattery)},
        {{false, true},
         machine(TL::nominal, false, true),
         std::string(Lines::workingHardInLowPowerMode)},
        {{false, true}, machine(TL::fair, false, false), std::string(Lines::workingHard)},
        {{true, true, true},
         machine(TL::critical, false, false),
         std::string(Lines::shortOnMemory)},
        {{false, true, true}, machine(TL::critical, true, true), std::string(Lines::runningHot)},
        {{false, false, true},
         machine(TL::nominal, false, false),
         std::string(Lines::waitingOnDisk)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines::strainLine(c.strain, c.machine), c.expected);
    }
}

// The line with its "{app}" replaced by the name, and nothing else.
std::string withName(std::string_view line, const std::string& name) {
    std::string text(line);
    // The 5 is the length of "{app}". If the line lacks it, find returns npos and replace throws
    // std::out_of_range. Lines::fill wouldn't do here, as its later pass would blank out a name
    // such as "{value}".
    text.replace(text.find("{app}"), 5, name);
    return text;
}

// An odd count of characters (not bytes) in the name picks a table's second line.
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
        {{false, true}, std::nullopt, std::string(Lines::nobodyToBlame)},
        {{true, false}, named("Xcode"), withName(Lines::memoryNoCulprit[1], "Xcode")},
        {{true, false}, named("Safari"), withName(Lines::memoryNoCulprit[0], "Safari")},
        {{true, true}, named("Safari"), withName(Lines::memoryNoCulprit[0], "Safari")},
        {{false, true}, named("Xcode"), withName(Lines::cpuNoCulprit[1], "Xcode")},
        {{false, true}, named("Safari"), withName(Lines::cpuNoCulprit[0], "Safari")},
        // Five characters in thirteen bytes: line 1.
        {{false, true},
         named("Caf\u00e9\U0001F1E9\U0001F1EA"),
         withName(Lines::cpuNoCulprit[1], "Caf\u00e9\U0001F1E9\U0001F1EA")},
        {{false, true}, named("{value}"), withName(Lines::cpuNoCulprit[1], "{value}")},
        {{false, false, true}, named("Safari"), withName(Lines::diskNoCulprit[0], "Safari")},
        {{false, true, true}, named("Xcode"), withName(Lines::cpuNoCulprit[1], "Xcode")},
        {{false, false, true}, named("Xcode"), withName(Lines::diskNoCulprit[1], "Xcode")},
        {{true, false, true}, named("Xcode"), withName(Lines::memoryNoCulprit[1], "Xcode")},
        {{false, false, true}, std::nullopt, std::string(Lines::nobodyToBlame)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines::noCulpritLine(c.strain, c.topApp), c.expected);
    }
}

TEST(LinesTables, EachResourceHasItsGrowlAndBarkTable) {
    const struct {
        Resource resource;
        Lines::Table growl;
        Lines::Table bark;
    } cases[] = {
        {Resource::cpu, Lines::cpuGrowl, Lines::cpuBark},
        {Resource::memory, Lines::memoryGrowl, Lines::memoryBark},
        {Resource::disk, Lines::diskGrowl, Lines::diskBark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.resource)));
        // Comparing data() pointers checks that the very same table comes back, not merely one
        // with equal text.
        EXPECT_EQ(Lines::growlTable(c.resource).data(), c.growl.data());
        EXPECT_EQ(Lines::barkTable(c.resource).data(), c.bark.data());
    }
    EXPECT_EQ(Lines::fill(Lines::diskBark[0], "Firefox", "180 MB/s"),
              "Firefox is hogging the disk: 180 MB/s");
}

}  // namespace
}  // namespace yipp
