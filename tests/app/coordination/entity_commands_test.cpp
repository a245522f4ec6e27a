/*
 * Checks what the coordinator's commands do to an app or process and which status its row shows
 * afterwards. Tests act through rig.commands, script the fake signaller's results and liveness,
 * and move a manual clock, which drives both the regular ticks and the five-second watch after a
 * polite quit. Statuses are keyed by RowID, so an app and one of its processes hold separate ones.
 * The last tests follow ignoring, bowls and forgetting into the coordinator's breaches, the
 * settings and the usage store.
 */
#include <gtest/gtest.h>

#include "tests/app/coordination/coordinator_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::CoordinatorRig;
using testing::keysOf;

class CoordinatorCommands : public ::testing::Test {
protected:
    CoordinatorRig rig;
    // Two members with PIDs 100 and 101, which the tests use to script the signaller and to
    // address member rows.
    Entity hog = appWithMembers("hog", {150, 20}, 6'000'000'000ULL);
    // A RowID without a PID is the app's own row; with a PID it is the row of that one process.
    RowID hogRow{EntityKey::app("hog"), std::nullopt};

    void SetUp() override {
        rig.settings->setLimitsSetting(testing::quickLimits());
        // The apps are put in place before start(), which takes the first sample, so that sample
        // already lists both.
        rig.show({hog, app("other", 60)});
        rig.start();
    }

    // Returns nullopt when the row has no entry, so tests can tell a cleared status from every
    // real one.
    std::optional<RowStatus> status(const RowID& row) const {
        const auto& statuses = rig.commands->rowStatus();
        const auto found = statuses.find(row);
        if (found == statuses.end()) return std::nullopt;
        return found->second;
    }
};

TEST_F(CoordinatorCommands, PoliteQuitOfAnAppThatExitsClearsTheStatus) {
    rig.signaller->alive[100] = false;
    rig.commands->quit(hog, false);
    EXPECT_EQ(status(hogRow), RowStatus::askingPolitely());
    rig.clock.advance(5);
    EXPECT_EQ(status(hogRow), std::nullopt);
    EXPECT_EQ(rig.log->lines.at(0).message,
              "action on app(bundleID: \"hog\") force=false result=sent");
}

TEST_F(CoordinatorCommands, PoliteQuitOfAnAppThatKeepsRunningSaysStillAlive) {
    rig.commands->quit(hog, false);
    // The watch must not report early: at 4.9 seconds the row still says it is asking, and the
    // last 0.1 completes the five seconds.
    rig.clock.advance(4.9);
    EXPECT_EQ(status(hogRow), RowStatus::askingPolitely());
    rig.clock.advance(0.1);
    EXPECT_EQ(status(hogRow), RowStatus::stillAlive());
}

// The desktop answers a polite quit later: the row says it is asking at once, ticks go on
// meanwhile, and the app's every process was asked in one request.
TEST_F(CoordinatorCommands, APoliteQuitWaitsForTheDesktopWithoutHoldingThePanel) {
    Entity launched = hog;
    launched.mainPID = 100;
    rig.show({launched, app("other", 60)});
    rig.clock.advance(5);
    // Holds the desktop's answer back until answerQuitApps(), which lets ticks run while the
    // request is pending.
    rig.signaller->holdQuitApps = true;
    rig.commands->quit(rig.coordinator->entities().front(), false);
    EXPECT_EQ(rig.signaller->quitAppCalls, (std::vector<std::vector<int32_t>>{{100, 101}}));
    EXPECT_EQ(status(hogRow), RowStatus::askingPolitely());
    EXPECT_TRUE(rig.signaller->sent.empty()) << "nothing is signalled before the answer";

    rig.show({launched, app("newcomer", 60)});
    rig.clock.advance(5);
    ASSERT_EQ(keysOf(rig.coordinator->entities()), (std::vector<std::string>{"hog", "newcomer"}));
    rig.signaller->answerQuitApps();  // no window took the request
    // With no window taking the request, the quit falls back to signalling each member, 100 and
    // 101.
    EXPECT_EQ(rig.signaller->sentPIDs(), (std::vector<int32_t>{100, 101}));
    EXPECT_EQ(status(hogRow), RowStatus::askingPolitely());
    // Five seconds already passed while the answer was pending and the row still said it was
    // asking, so the watch counts from the answer and not from the click.
    rig.clock.advance(5);
    EXPECT_EQ(status(hogRow), RowStatus::stillAlive()) << "the 5-second watch ran after the answer";
}

TEST_F(CoordinatorCommands, AnAnswerThatComesAfterANewerActionLeavesItsStatusAlone) {
    hog.mainPID = 100;
    rig.signaller->holdQuitApps = true;
    // Scripts a successful desktop answer for 100, so the late answer carries an outcome that
    // could overwrite the newer status.
    rig.signaller->apps[100] = true;
    rig.commands->quit(hog, false);
    rig.signaller->results[100] = SignalResult::notAllowed();
    rig.commands->quit(hog, true);
    ASSERT_EQ(status(hogRow), RowStatus::notAllowed());
    rig.signaller->answerQuitApps();
    EXPECT_EQ(status(hogRow), RowStatus::notAllowed());
    rig.clock.advance(5);
    EXPECT_EQ(status(hogRow), RowStatus::notAllowed());
}

TEST_F(CoordinatorCommands, ASecondActionDuringTheWatchIsLeftAlone) {
    rig.commands->quit(hog, false);
    rig.signaller->results[100] = SignalResult::notAllowed();
    rig.commands->quit(hog, true);
    EXPECT_EQ(status(hogRow), RowStatus::notAllowed());
    // The polite quit's watch falls due here. It would say still alive if it did not notice that
    // the forced quit had since replaced its status.
    rig.clock.advance(5);
    EXPECT_EQ(status(hogRow), RowStatus::notAllowed());
}

TEST_F(CoordinatorCommands, OutcomesMapToRowStatuses) {
    struct Case {
        const char* name;
        SignalResult result;
        bool force;
        std::optional<RowStatus> expected;
    };
    const Case cases[] = {
        {"forced and sent", SignalResult::sent(), true, std::nullopt},
        {"already gone", SignalResult::alreadyGone(), false, RowStatus::gone()},
        {"not allowed", SignalResult::notAllowed(), true, RowStatus::notAllowed()},
        {"failed", SignalResult::failed(22), false, RowStatus::failed(22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeds a status first, so that the forced case expecting nullopt proves the old one was
        // erased and not merely that none was written.
        rig.commands->handle(SignalResult::failed(1), hogRow, false,
                             std::nullopt);  // any earlier status
        rig.commands->handle(c.result, hogRow, c.force, 100);
        EXPECT_EQ(status(hogRow), c.expected);
    }
}

TEST_F(CoordinatorCommands, PoliteQuitWithNothingToWatchClearsAfterFiveSeconds) {
    Entity empty = testing::memberlessApp("empty", 0, 0);
    // Without a PID the watch cannot find anything still alive, so it ends by clearing the row.
    rig.commands->handle(SignalResult::sent(), RowID{empty.key, std::nullopt}, false, std::nullopt);
    rig.clock.advance(5);
    EXPECT_TRUE(rig.commands->rowStatus().empty());
}

TEST_F(CoordinatorCommands, RowStatusesFollowTheirRowsFromTickToTick) {
    const RowID memberRow{EntityKey::app("hog"), 101};
    rig.commands->handle(SignalResult::notAllowed(), hogRow, false, std::nullopt);
    rig.commands->handle(SignalResult::notAllowed(), memberRow, false, std::nullopt);

    // The tick drops statuses whose row is no longer listed. The member row goes while the app
    // row, whose key is still present, keeps its status.
    rig.show({app("hog", 150), app("other", 60)});  // member 101 is gone, the app stays
    rig.clock.advance(5);
    EXPECT_EQ(status(hogRow), RowStatus::notAllowed());
    EXPECT_EQ(status(memberRow), std::nullopt);

    rig.show({app("other", 60)});
    rig.clock.advance(5);
    EXPECT_TRUE(rig.commands->rowStatus().empty());
}

TEST_F(CoordinatorCommands, QuittingOneProcessSignalsOnlyIt) {
    rig.commands->quit(hog.members[1], hog.key, false);
    EXPECT_EQ(rig.signaller->sentPIDs(), (std::vector<int32_t>{101}));
    EXPECT_EQ(status(RowID{hog.key, 101}), RowStatus::askingPolitely());
}

TEST_F(CoordinatorCommands, IgnoreCoversBothResourcesOfThatEntityOnly) {
    MachineState strained = testing::strainedMachine();
    strained.memoryPressure = MemoryPressure::critical;
    Entity other = app("other", 150, 6'000'000'000ULL);
    rig.show({hog, other}, strained);
    rig.clock.advance(5);
    // Two apps, each over its CPU and its memory limit, give 2 x 2 = 4 breaches; ignoring one app
    // takes away both of its own.
    ASSERT_EQ(rig.coordinator->activeBreaches().size(), 4u);

    rig.commands->ignore(hog);
    ASSERT_EQ(rig.coordinator->activeBreaches().size(), 2u);
    for (const Breach& breach : rig.coordinator->activeBreaches())
        EXPECT_EQ(breach.key.entity, other.key);
}

TEST_F(CoordinatorCommands, ABiggerBowlEndsAMemoryBreachItCovers) {
    MachineState strained = testing::strainedMachine();
    strained.memoryPressure = MemoryPressure::critical;
    // 0.5 of 8 GiB is the regular allowance; 5 GB is over it, 9 GB is over even a bigger bowl.
    Entity fat = app("fat", 0, 5'000'000'000ULL);
    Entity huge = app("huge", 0, 9'000'000'000ULL);
    rig.show({fat, huge}, strained);
    rig.clock.advance(5);
    ASSERT_TRUE(rig.coordinator->breach(fat.key));

    rig.commands->setBowl(Bowl::big, fat.key);
    rig.commands->setBowl(Bowl::big, huge.key);
    // The clock has not moved since setBowl(), so the new allowance is applied to existing
    // breaches at once, without waiting for a tick.
    EXPECT_FALSE(rig.coordinator->breach(fat.key));
    EXPECT_TRUE(rig.coordinator->breach(huge.key));
    EXPECT_EQ(rig.settings->bowl(fat.key), Bowl::big);
}

TEST_F(CoordinatorCommands, AlwaysIgnoreAndForget) {
    // Another tick adds to the usual-usage statistics, which must not be empty before forgetting
    // them can prove anything.
    rig.clock.advance(5);
    rig.commands->alwaysIgnore(hog.key);
    EXPECT_TRUE(rig.settings->ignoreList().contains(hog.key));
    EXPECT_FALSE(rig.coordinator->breach(hog.key));

    ASSERT_FALSE(rig.coordinator->usual().stats().empty());
    rig.coordinator->forgetUsual();
    EXPECT_TRUE(rig.coordinator->usual().stats().empty());
    // A fresh store reads the folder again, so this checks the saved file and not the
    // coordinator's memory.
    EXPECT_TRUE(UsualUsageStore(rig.dataFolder.root()).load().stats().empty()) << "saved at once";
}

}  // namespace
}  // namespace yipp
