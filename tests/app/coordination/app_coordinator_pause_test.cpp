/*
 * Checks pausing, resuming and yielding through the coordinator's own methods, from the call down
 * to the signals that processes would get. The fixture joins a real pause keeper and journal to a
 * fake process holder, which writes each signal to a shared log and can be told to fail. The hog
 * stays in the sampler's snapshot at its high usage even while paused, so a quiet dog shows that
 * the coordinator ignores it. Time moves only through the rig's clock, which also decides when
 * timed pauses end.
 */
#include <gtest/gtest.h>

#include "tests/app/coordination/coordinator_rig.hpp"
#include "tests/fakes/fake_async_pauser.hpp"

namespace yipp {
namespace {

using testing::appWithMembers;
using testing::CoordinatorRig;

// A coordinator whose pauses stop the hog's two processes (100 and 101) by signal.
class CoordinatorPauses : public ::testing::Test {
protected:
    // The rig takes the pauser when it is built, so log, processes, state and pauser must be
    // declared before it. Were pauser declared after rig, its own initialisation would wipe out
    // what makePauser() had stored.
    CoordinatorPauses() : rig(makePauser({0, std::nullopt, {}, 501})) {}

    // The controls are null except for the process holder, which leaves signals and nice values as
    // the ways to act. Each call also points the pauser field at the newest one, while a rig built
    // earlier keeps its own.
    std::shared_ptr<testing::FakeAsyncPauser> makePauser(DesktopGuard guard) {
        pauser = std::make_shared<testing::FakeAsyncPauser>(
            PauseKeeper(PauseControls{nullptr, nullptr, nullptr, nullptr, nullptr, processes},
                        PauseJournal(state.root(), 501), guard));
        return pauser;
    }

    void SetUp() override {
        rig.settings->setLimitsSetting(testing::quickLimits());
        rig.show({hog});
        rig.coordinator->start();
    }

    // Usage is stored per entity and resource, so this looks for the entity under every resource
    // and is true if one of them has an entry.
    bool learnedAbout(const EntityKey& key) const {
        const auto& stats = rig.coordinator->usual().stats();
        return std::any_of(stats.begin(), stats.end(),
                           [&](const auto& entry) { return entry.first.key == key; });
    }

    std::vector<std::string> log;
    std::shared_ptr<testing::FakeProcessHolder> processes =
        std::make_shared<testing::FakeProcessHolder>(&log);
    testing::FixtureTree state;
    std::shared_ptr<testing::FakeAsyncPauser> pauser;
    CoordinatorRig rig;
    Entity hog = appWithMembers("hog", {150, 20});
};

TEST_F(CoordinatorPauses, APausedAppIsNeitherJudgedNorLearnedFromAndResumesOnTime) {
    // SetUp has already run one tick with the hog over its limit, but a first tick teaches
    // nothing. Pausing before the second is what keeps the hog out of the learned usage.
    rig.coordinator->pauseApp(hog, 900);
    EXPECT_EQ(log, (std::vector<std::string>{"STOP 100", "STOP 101"}));
    ASSERT_TRUE(rig.coordinator->pausedApps().contains(hog.key));
    EXPECT_EQ(rig.coordinator->pausedApps().at(hog.key), rig.clock.now().adding(900));

    rig.clock.advance(600);
    EXPECT_TRUE(rig.coordinator->breaches().empty());
    EXPECT_EQ(rig.coordinator->mood(), DogMood::napping);
    EXPECT_FALSE(learnedAbout(hog.key));

    log.clear();
    // 600 s and 300 s make up the 900 s of the pause. The processes continue in the reverse of the
    // order in which they were stopped.
    rig.clock.advance(300);
    EXPECT_EQ(log, (std::vector<std::string>{"CONT 101", "CONT 100"}));
    EXPECT_FALSE(rig.coordinator->anyAppPaused());
    // Judged again once it runs: the hog is over its limit at once.
    rig.clock.advance(15);
    EXPECT_FALSE(rig.coordinator->breaches().empty());
}

TEST_F(CoordinatorPauses, PausingEndsTheAppsBreachAtOnce) {
    rig.clock.advance(15);
    ASSERT_FALSE(rig.coordinator->breaches().empty());
    rig.coordinator->pauseApp(hog, std::nullopt);
    EXPECT_TRUE(rig.coordinator->breaches().empty());
    // The app is in the map with an empty time, which means paused until someone resumes it; a
    // missing key would mean not paused.
    EXPECT_EQ(rig.coordinator->pausedApps().at(hog.key), std::nullopt);
}

TEST_F(CoordinatorPauses, EveryWayOutResumesEverything) {
    Entity other = appWithMembers("other", {10});
    // The builder numbers processes from 100, so without its own pid this app would share one with
    // the hog and their signals could not be told apart.
    other.members[0].process.identity.pid = 300;
    for (const bool atQuit : {false, true}) {
        rig.coordinator->pauseApp(hog, std::nullopt);
        rig.coordinator->pauseApp(other, 3600);
        ASSERT_TRUE(rig.coordinator->anyAppPaused());
        if (atQuit) {
            rig.coordinator->endAppPausesNow();
        } else {
            rig.coordinator->resumeAllApps();
        }
        EXPECT_FALSE(rig.coordinator->anyAppPaused());
        EXPECT_TRUE(processes->stopped.empty());
    }
    // Of the two passes through the loop, only the one at quit takes the immediate route, hence
    // one call and not two.
    EXPECT_EQ(pauser->resumedAllNow, 1);
}

TEST_F(CoordinatorPauses, ARefusalOrAFailureLeavesALineOnTheRow) {
    // Process 101 belongs to the hog and is on this guard's list, so the whole app is refused. The
    // fixture's own rig has an empty list and can still pause it.
    CoordinatorRig guarded(makePauser({0, std::nullopt, {101}, 501}));
    guarded.show({hog});
    guarded.coordinator->start();
    guarded.coordinator->pauseApp(hog, 900);
    EXPECT_FALSE(guarded.coordinator->anyAppPaused());
    EXPECT_EQ(guarded.coordinator->pauseLine(hog.key), "Not the terminal the dog was started from");

    processes->results[101] = SignalResult::failed(22);
    rig.coordinator->pauseApp(hog, 900);
    EXPECT_EQ(rig.coordinator->pauseLine(hog.key), "Couldn't pause it: stopping 101: failed(22)");
    // Process 100 is stopped before 101 fails, so an empty set shows that it was let go again: an
    // app is not left half paused.
    EXPECT_TRUE(processes->stopped.empty());
    processes->results.clear();
    rig.coordinator->pauseApp(hog, 900);
    // A pause that succeeds clears the line left by the failed one.
    EXPECT_EQ(rig.coordinator->pauseLine(hog.key), std::nullopt);
}

TEST_F(CoordinatorPauses, LettingOthersGoFirstWithoutAUnitLastsUntilTheAppRestarts) {
    // Each process is given a nice value of its own. An ordinary user can normally raise that
    // value but not lower it again, which fits a state that lasts until the app restarts.
    rig.coordinator->letOthersGoFirst(hog);
    EXPECT_EQ(log, (std::vector<std::string>{"nice 100", "nice 101"}));
    EXPECT_EQ(rig.coordinator->yieldState(hog.key), YieldState::untilRestart);
}

// Pauses, resumes, bowls and yields go on the history's time line with what was chosen.
TEST_F(CoordinatorPauses, PausesBowlsAndYieldsAreWrittenDown) {
    rig.coordinator->pauseApp(hog, 900);
    rig.coordinator->resumeApp(hog.key);
    rig.coordinator->pauseApp(hog, std::nullopt);
    rig.coordinator->resumeApp(hog.key);
    rig.coordinator->setBowl(Bowl::huge, hog.key);
    rig.coordinator->letOthersGoFirst(hog);
    rig.coordinator->stopLettingOthersGoFirst(hog.key);
    // The clock stands still in this test, so no minute ends by itself; flushing hands over the
    // events the recorder still holds.
    rig.history->flush();

    std::vector<std::pair<HistoryEventKind, std::string>> seen;
    // The batches are joined into one list, so the order of events matters here and not how they
    // were divided among writes.
    for (const auto& [minute, batch] : rig.historyWrites) {
        for (const HistoryEvent& event : batch) {
            EXPECT_EQ(event.entity, hog.key);
            EXPECT_EQ(event.displayName, "hog");
            seen.emplace_back(event.kind, event.detail);
        }
    }
    const std::vector<std::pair<HistoryEventKind, std::string>> expected{
        {HistoryEventKind::pause, "900"},          {HistoryEventKind::resume, ""},
        {HistoryEventKind::pause, "untilResumed"}, {HistoryEventKind::resume, ""},
        {HistoryEventKind::bowl, "huge"},          {HistoryEventKind::yield, "on"},
        {HistoryEventKind::yield, "off"},
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace yipp
