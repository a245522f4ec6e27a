/*
 * These tests check the two steps of a judgement. First the machine's state and the limits give
 * the strain on memory, CPU and disk; then that strain, together with an entity's own use, gives
 * its verdicts for one resource. Strain verdicts need a strained machine, while a runaway needs
 * only one member spinning a core. Most cases are tables that sit just on either side of a bar, so
 * a change to a limit or a comparison shows up in a named row. The helpers supply the balanced
 * preset and a calm machine unless a case says otherwise.
 */
#include "core/judgement/judge.hpp"

#include <gtest/gtest.h>

#include "core/judgement/sensitivity.hpp"
#include "tests/fakes/entity_builders.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::memberlessApp;

constexpr uint64_t GiB = 1'073'741'824ULL;
const Limits balanced = limits(Sensitivity::balanced);
// The number is the window in seconds for which the verdict must hold. The expected lists compare
// windows as well as reasons, so these must match the balanced preset.
const Verdict cpuStrain{BreachReason::strain, 180};
const Verdict memoryStrain{BreachReason::strain, 300};
const Verdict runaway{BreachReason::runaway, 600};

// A calm machine is the base, so pressure and heat cause no strain until a test raises them.
MachineState machine(double busy = 0, int cores = 8, uint64_t memory = 16 * GiB) {
    MachineState state = MachineState::calm(cores, memory);
    state.cpuBusy = busy;
    return state;
}

// The defaults describe a fresh key with a regular bowl and nothing learned, so a call names only
// what its case varies.
std::vector<Verdict> judge(const Entity& entity, Resource resource, const MachineState& state,
                           bool continuing = false, Bowl bowl = Bowl::regular,
                           const UsualUsage& usual = UsualUsage(),
                           const Limits& limits = balanced) {
    // Strain is worked out from the same state and limits as the verdicts, so a case cannot pair a
    // strain with a machine that would not have it.
    return Judge::verdicts(entity, resource, state, Judge::strain(state, limits), limits, bowl,
                           usual, continuing);
}

TEST(JudgeStrain, BusyBarPerPresetOnMainsAndWhenSavingPower) {
    struct Case {
        Sensitivity sensitivity;
        double mainsBar;
        double savingBar;
    };
    // Saving power lowers the bar by 0.25 in every preset.
    const Case cases[] = {
        {Sensitivity::chill, 0.90, 0.65},    {Sensitivity::relaxed, 0.85, 0.60},
        {Sensitivity::balanced, 0.75, 0.50}, {Sensitivity::alert, 0.60, 0.35},
        {Sensitivity::paranoid, 0.50, 0.25},
    };
    enum class Power { mains, battery, lowPower };
    for (const Case& c : cases) {
        for (Power power : {Power::mains, Power::battery, Power::lowPower}) {
            SCOPED_TRACE(std::string(displayName(c.sensitivity)) + " power " +
                         std::to_string(static_cast<int>(power)));
            const double bar = power == Power::mains ? c.mainsBar : c.savingBar;
            MachineState state = machine();
            state.onBattery = power == Power::battery;
            state.lowPowerMode = power == Power::lowPower;
            // The small step to either side keeps floating-point rounding of the bar from deciding
            // the result.
            state.cpuBusy = bar + 1e-9;
            EXPECT_EQ(Judge::strain(state, limits(c.sensitivity)), (Strain{false, true}));
            state.cpuBusy = bar - 1e-9;
            EXPECT_EQ(Judge::strain(state, limits(c.sensitivity)), (Strain{false, false}));
        }
    }
}

TEST(JudgeStrain, BusyBarNeverDropsBelowZero) {
    Limits limits = balanced;
    limits.cpuStrainBusy = 0.1;
    MachineState state = machine(0);
    EXPECT_FALSE(Judge::strain(state, limits).cpu);
    // The 0.25 taken off on battery is more than the whole bar of 0.1, so even a busy share of 0
    // is enough. On mains the same 0 stays under 0.1.
    state.onBattery = true;
    EXPECT_TRUE(Judge::strain(state, limits).cpu) << "an idle machine meets a bar of 0";
}

TEST(JudgeStrain, ThermalAndMemoryLevelsAtOrAbove) {
    struct Case {
        Sensitivity sensitivity;
        MemoryPressure pressure;
        ThermalLevel thermal;
        Strain expected;
    };
    // Each preset has its own level for memory and for heat, and reaching the level is enough.
    // Serious heat strains the CPU under balanced but not under chill, which waits for critical.
    const Case cases[] = {
        {Sensitivity::balanced, MemoryPressure::warning, ThermalLevel::fair, {false, false}},
        {Sensitivity::balanced, MemoryPressure::critical, ThermalLevel::serious, {true, true}},
        {Sensitivity::alert, MemoryPressure::warning, ThermalLevel::fair, {true, false}},
        {Sensitivity::paranoid, MemoryPressure::normal, ThermalLevel::fair, {false, true}},
        {Sensitivity::chill, MemoryPressure::critical, ThermalLevel::serious, {true, false}},
        {Sensitivity::chill, MemoryPressure::normal, ThermalLevel::critical, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(displayName(c.sensitivity));
        // With no CPU in use, CPU strain in these rows can come from heat alone.
        MachineState state = machine(0);
        state.memoryPressure = c.pressure;
        state.thermal = c.thermal;
        EXPECT_EQ(Judge::strain(state, limits(c.sensitivity)), c.expected);
    }
}

TEST(JudgeVerdicts, CPUShareBarAndTheContinuingFactor) {
    struct Case {
        const char* name;
        double busy;
        ThermalLevel thermal;
        double appCPU;
        bool continuing;
        bool blamed;
    };
    // 8 cores at 0.80 busy: 640 % in use; the share bar is 0.33, or 0.297 when continuing.
    const Case cases[] = {
        {"200 % holds 0.3125, below the share bar", 0.80, ThermalLevel::nominal, 200, false, false},
        {"the same app while already tracked", 0.80, ThermalLevel::nominal, 200, true, true},
        {"212 % holds 0.33125", 0.80, ThermalLevel::nominal, 212, false, true},
        {"hot but idle: the share check passes", 0, ThermalLevel::serious, 100, false, true},
        {"just under the threshold", 0, ThermalLevel::serious, 99.9, false, false},
        {"at 0.9 × threshold while tracked", 0, ThermalLevel::serious, 90, true, true},
        {"under 0.9 × threshold while tracked", 0, ThermalLevel::serious, 89.9, true, false},
        {"a busy app on a calm machine", 0.5, ThermalLevel::fair, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineState state = machine(c.busy);
        state.thermal = c.thermal;
        // Spread over members that never spin a core, so only the strain rule can fire.
        const Entity entity = appWithMembers(
            "com.example.App", {c.appCPU / 4, c.appCPU / 4, c.appCPU / 4, c.appCPU / 4});
        const std::vector<Verdict> expected =
            c.blamed ? std::vector<Verdict>{cpuStrain} : std::vector<Verdict>{};
        EXPECT_EQ(judge(entity, Resource::cpu, state, c.continuing), expected);
    }
}

TEST(JudgeVerdicts, RunawayBarAndWindow) {
    struct Case {
        const char* name;
        double memberCPU;
        bool continuing;
        bool onBattery;
        bool lowPower;
        std::vector<Verdict> expected;
    };
    // The bar applies to one member, not to the sum: at 85 % the app totals 185 % and is still no
    // runaway on a fresh key. While tracked the bar is 0.9 × 90 = 81.
    const Case cases[] = {
        {"at 90 %", 90, false, false, false, {runaway}},
        {"85 % on a fresh key", 85, false, false, false, {}},
        {"85 % while tracked (bar 81)", 85, true, false, false, {runaway}},
        {"80.9 % while tracked", 80.9, true, false, false, {}},
        {"on battery the window halves", 95, false, true, false, {{BreachReason::runaway, 300}}},
        {"in low-power mode too", 95, false, false, true, {{BreachReason::runaway, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineState state = machine(0);
        state.onBattery = c.onBattery;
        state.lowPowerMode = c.lowPower;
        // The machine is calm: runaways need no strain.
        const Entity entity = appWithMembers("com.example.Spin", {c.memberCPU, 50, 50});
        EXPECT_EQ(judge(entity, Resource::cpu, state, c.continuing), c.expected);
    }
    // A runaway needs a member to point at. With no members, even 400 % gives nothing, and the
    // calm machine rules out a strain verdict.
    EXPECT_TRUE(
        judge(memberlessApp("com.example.None", 400, 0), Resource::cpu, machine(0)).empty());
}

TEST(JudgeVerdicts, StrainComesBeforeRunawayAndOnlyOneRunaway) {
    MachineState state = machine(1.0);
    const Entity entity = appWithMembers("com.example.Hog", {400, 300, 100, 100});
    // All four members are past the runaway bar, yet they give a single verdict. The vectors are
    // compared in order, so strain must come first.
    EXPECT_EQ(judge(entity, Resource::cpu, state), (std::vector<Verdict>{cpuStrain, runaway}));
}

TEST(JudgeVerdicts, UsualUsageExcusesUpToItsHighWithoutTheContinuingFactor) {
    const EntityKey key = EntityKey::app("com.example.Compiler");
    // mean 200 with variance 625: the usual high is max(200 + 50, 250) = 250.
    const UsualUsage usual(UsualUsage::Stats{
        {UsualUsage::Slot{key, Resource::cpu}, UsualUsage::Stat{200, 625, 7200, Date{}}}});
    MachineState state = machine(0);
    // Critical heat strains the CPU while busy stays at 0, so the share check passes and the
    // learned high is what decides between these cases.
    state.thermal = ThermalLevel::critical;
    const auto verdictsAt = [&](double cpu, bool continuing) {
        return judge(appWithMembers("com.example.Compiler", {cpu / 4, cpu / 4, cpu / 4, cpu / 4}),
                     Resource::cpu, state, continuing, Bowl::regular, usual);
    };
    EXPECT_TRUE(verdictsAt(240, false).empty());
    // Were the usual high lowered to 0.9 × 250 = 225 for a tracked app, this would be blamed. Only
    // the preset's own bars get that factor.
    EXPECT_TRUE(verdictsAt(250, true).empty());
    // 260 is over the high of 250 and is 65 % a member, so strain is the one verdict.
    EXPECT_EQ(verdictsAt(260, false), std::vector<Verdict>{cpuStrain});
}

TEST(JudgeVerdicts, MemoryBarWithBowlsAndTheContinuingFactor) {
    MachineState state = machine(0);
    state.memoryPressure = MemoryPressure::critical;
    const double hugeBar = 2.0 * 0.15 * 16 * GiB;  // 4.8 GiB
    struct Case {
        const char* name;
        Bowl bowl;
        double bytes;
        bool continuing;
        bool blamed;
    };
    // The extra byte matters because the cast to an integer drops the fraction: 0.15 × 16 GiB is
    // not a whole number of bytes and would land just under the bar. Bottomless has no bar at all,
    // so 15 of 16 GiB passes even while tracked.
    const Case cases[] = {
        {"regular at 0.15 × 16 GiB", Bowl::regular, 0.15 * 16 * GiB + 1, false, true},
        {"huge just under 4.8 GiB", Bowl::huge, hugeBar - 1024, false, false},
        {"huge at 4.8 GiB", Bowl::huge, hugeBar + 1, false, true},
        {"huge at 0.9 × 4.8 GiB while tracked", Bowl::huge, 0.9 * hugeBar + 1, true, true},
        {"bottomless with everything", Bowl::bottomless, 15.0 * GiB, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A spinning member must not give a memory runaway.
        const Entity entity = app("com.example.Big", 100, static_cast<uint64_t>(c.bytes));
        const std::vector<Verdict> expected =
            c.blamed ? std::vector<Verdict>{memoryStrain} : std::vector<Verdict>{};
        EXPECT_EQ(judge(entity, Resource::memory, state, c.continuing, c.bowl), expected);
    }
    // Under balanced a warning is not yet memory strain, so the entity's size is not held against
    // it.
    state.memoryPressure = MemoryPressure::warning;
    EXPECT_TRUE(judge(app("com.example.Big", 0, 15 * GiB), Resource::memory, state).empty())
        << "no memory strain, no memory verdict";
}

TEST(JudgeVerdicts, BowlsNeverChangeTheCPUJudgement) {
    const MachineState state = machine(1.0);
    // The app uses 380 % of the 800 % in use, a share of 0.475, and each member is over 90 %, so
    // both CPU rules apply whatever the bowl.
    const Entity entity = appWithMembers("com.example.App", {95, 95, 95, 95});
    for (Bowl bowl : allBowls) {
        EXPECT_EQ(judge(entity, Resource::cpu, state, false, bowl),
                  (std::vector<Verdict>{cpuStrain, runaway}));
    }
}

}  // namespace
}  // namespace yipp

namespace yipp {
namespace {

TEST(JudgeStrain, IoStrainAtEitherPressureBarAndSetAsideAtZero) {
    struct Case {
        const char* name;
        double some;
        double full;
        bool strained;
    };
    // Either figure is enough by itself, and meeting its bar exactly counts. Each row leaves the
    // other figure at 0 so that only one can cause the strain.
    const Case cases[] = {
        {"quiet", 0, 0, false},
        {"some just under", ioStrainSomeAvg10 - 0.01, 0, false},
        {"some at its bar", ioStrainSomeAvg10, 0, true},
        {"full just under", 0, ioStrainFullAvg10 - 0.01, false},
        {"full at its bar", 0, ioStrainFullAvg10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineState state = machine();
        state.ioSomeAvg10 = c.some;
        state.ioFullAvg10 = c.full;
        EXPECT_EQ(Judge::strain(state, balanced), (Strain{false, false, c.strained}));
    }
    Limits setAside = balanced;
    // A bar of 0 is met by a pressure of 0, so the disk counts as strained even on a quiet machine
    // and no longer holds verdicts back.
    setAside.ioStrainSome = 0;
    EXPECT_TRUE(Judge::strain(machine(), setAside).disk) << "custom limits may set it aside";
}

TEST(JudgeVerdicts, DiskOnlyUnderIoStrainWithItsBarUsualHighAndNoRunaway) {
    const Verdict diskStrain{BreachReason::strain, 180};
    const EntityKey key = EntityKey::app("com.example.Indexer");
    // mean 60 MB/s without variance: the usual high is 1.25 × 60 = 75 MB/s.
    const UsualUsage learned(UsualUsage::Stats{
        {UsualUsage::Slot{key, Resource::disk}, UsualUsage::Stat{60e6, 0, 7200, Date{}}}});
    struct Case {
        const char* name;
        double some;
        double full;
        double megabytesPerSecond;
        // The defaults let a row stop at the last value it changes; a row that stops early expects
        // no verdict.
        bool continuing = false;
        bool isLearned = false;
        double memberCPU = 10;
        Bowl bowl = Bowl::regular;
        bool blamed = false;
    };
    // 49 MB/s falls short on a fresh key and 45.1 passes while tracked, so the bar lies between 49
    // and 45.1 / 0.9, about 50.1. For a learned app the usual high of 75 decides instead: 74 is
    // excused and 76 is not.
    const Case cases[] = {
        {"strained by some, over the bar", 25, 0, 60, false, false, 10, Bowl::regular, true},
        {"strained by full alone", 5, 12, 60, false, false, 10, Bowl::regular, true},
        {"not strained, however much", 19.9, 9.9, 500},
        {"strained, under the bar", 30, 0, 49},
        {"at 0.9 × the bar while tracked", 30, 0, 45.1, true, false, 10, Bowl::regular, true},
        {"0.9 × the bar on a fresh key", 30, 0, 45.1},
        {"learned, within its usual high", 30, 0, 74, false, true},
        {"learned, above its usual high", 30, 0, 76, false, true, 10, Bowl::regular, true},
        {"a spinning member is no disk runaway", 0, 0, 500, false, false, 100},
        {"bowls are about memory only", 30, 0, 60, false, false, 10, Bowl::bottomless, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineState state = machine();
        state.ioSomeAvg10 = c.some;
        state.ioFullAvg10 = c.full;
        Entity entity = appWithMembers("com.example.Indexer", {c.memberCPU});
        // Rates are in decimal megabytes, unlike the binary units of the memory cases.
        entity.diskBytesPerSecond = c.megabytesPerSecond * 1e6;
        const std::vector<Verdict> expected =
            c.blamed ? std::vector<Verdict>{diskStrain} : std::vector<Verdict>{};
        // Only rows marked as learned get the usage history; the others are judged by the preset's
        // bar alone.
        EXPECT_EQ(judge(entity, Resource::disk, state, c.continuing, c.bowl,
                        c.isLearned ? learned : UsualUsage()),
                  expected);
    }
}

}  // namespace
}  // namespace yipp
