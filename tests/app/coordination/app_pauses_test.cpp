/*
 * Checks the pausing part of the coordination room directly, while the coordinator is used to see
 * the effect on breaches, mood and learning. A pause goes from AppPauses to a real keeper over
 * fake process signals, and the keeper reports to the shared list of paused apps that the tests
 * read back. Besides pausing and yielding, it covers a start that finds pauses left by an earlier
 * run. The fixture starts the whole room, so leftovers are dealt with before the tests' own steps.
 */
#include <gtest/gtest.h>

#include "tests/app/coordination/coordinator_rig.hpp"
#include "tests/fakes/fake_async_pauser.hpp"

namespace yipp {
namespace {

using testing::appWithMembers;
using testing::CoordinatorRig;

// A coordinator whose pauses stop the hog's two processes (100 and 101) by signal.
class AppPausesTest : public ::testing::Test {
protected:
    // Building the rig calls makePauser(), which uses processes and state and assigns pauser.
    // Members are initialised in the order they are declared, so these three, and the log that
    // processes points to, have to stay above rig.
    AppPausesTest() : rig(makePauser({0, std::nullopt, {}, 501})) {}

    // The pauser field follows the latest call. A test that builds a second rig should therefore
    // not read pauser afterwards to learn about the fixture's own one. The journals of both lie in
    // the same state folder.
    std::shared_ptr<testing::FakeAsyncPauser> makePauser(DesktopGuard guard) {
        pauser = std::make_shared<testing::FakeAsyncPauser>(
            PauseKeeper(PauseControls{nullptr, nullptr, nullptr, nullptr, nullptr, processes},
                        PauseJournal(state.root(), 501), guard));
        return pauser;
    }

    void SetUp() override {
        rig.settings->setLimitsSetting(testing::quickLimits());
        rig.show({hog});
        // Goes through the room's start and not the coordinator's alone, because leftovers of an
        // earlier run are thawed there.
        rig.start();
    }

    // Matches on the entity and ignores the resource, so a single learned figure, for CPU or
    // anything else, is enough to make it true.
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

TEST_F(AppPausesTest, APausedAppIsNeitherJudgedNorLearnedFromAndResumesOnTime) {
    // The pause comes before the second tick, the first one that could teach anything. The
    // snapshot keeps reporting the hog as busy, so without the pause the next 600 s would bring a
    // breach and learned usage.
    rig.pauses->pauseApp(hog, 900);
    EXPECT_EQ(log, (std::vector<std::string>{"STOP 100", "STOP 101"}));
    ASSERT_TRUE(rig.pauses->paused().all().contains(hog.key));
    EXPECT_EQ(rig.pauses->paused().all().at(hog.key), rig.clock.now().adding(900));

    rig.clock.advance(600);
    EXPECT_TRUE(rig.coordinator->breaches().empty());
    EXPECT_EQ(rig.coordinator->mood(), DogMood::napping);
    EXPECT_FALSE(learnedAbout(hog.key));

    // Clearing the log drops the STOP lines, so the comparison below sees just what the end of the
    // pause sends.
    log.clear();
    rig.clock.advance(300);
    EXPECT_EQ(log, (std::vector<std::string>{"CONT 101", "CONT 100"}));
    EXPECT_FALSE(rig.pauses->paused().any());
    // Judged again once it runs: the hog is over its limit at once.
    rig.clock.advance(15);
    EXPECT_FALSE(rig.coordinator->breaches().empty());
}

// When a pause ends is the keeper's to say: a new length for a pause under way moves it.
TEST_F(AppPausesTest, APauseEndsWhenTheKeeperSays) {
    rig.pauses->pauseApp(hog, 900);
    // The new length replaces the old one and counts from now: the end moves to 1800 s, not to 900
    // + 1800 = 2700 s.
    rig.pauses->pauseApp(hog, 1800);
    // The keeper and the shared list are asked separately, since the list is a copy kept up to
    // date by listening to the keeper and could fall behind it.
    EXPECT_EQ(pauser->keeper.pausedUntil(hog.key), rig.clock.now().adding(1800));
    EXPECT_EQ(rig.pauses->paused().until(hog.key), rig.clock.now().adding(1800));
    // This reaches the first end time, which must no longer resume the app. The second 900 s reach
    // the new one.
    rig.clock.advance(900);
    EXPECT_TRUE(rig.pauses->paused().contains(hog.key));
    rig.clock.advance(900);
    EXPECT_FALSE(rig.pauses->paused().any());
    EXPECT_FALSE(pauser->keeper.anyPaused());
}

TEST_F(AppPausesTest, PausingEndsTheAppsBreachAtOnce) {
    rig.clock.advance(15);
    // The breach has to exist first, or the empty list after the pause would prove nothing.
    ASSERT_FALSE(rig.coordinator->breaches().empty());
    rig.pauses->pauseApp(hog, std::nullopt);
    EXPECT_TRUE(rig.coordinator->breaches().empty());
    EXPECT_EQ(rig.pauses->paused().all().at(hog.key), std::nullopt);
}

TEST_F(AppPausesTest, EveryWayOutResumesEverything) {
    Entity other = appWithMembers("other", {10});
    // Moves this app away from the hog's pids, 100 and 101, so that both can be stopped at the
    // same time as separate processes.
    other.members[0].process.identity.pid = 300;
    for (const bool atQuit : {false, true}) {
        rig.pauses->pauseApp(hog, std::nullopt);
        // One pause is open-ended and the other timed, so both kinds must end early when
        // everything is resumed.
        rig.pauses->pauseApp(other, 3600);
        ASSERT_TRUE(rig.pauses->paused().any());
        if (atQuit) {
            rig.pauses->endAppPausesNow();
        } else {
            rig.pauses->resumeAllApps();
        }
        EXPECT_FALSE(rig.pauses->paused().any());
        EXPECT_TRUE(processes->stopped.empty());
    }
    EXPECT_EQ(pauser->resumedAllNow, 1);
}

TEST_F(AppPausesTest, ARefusalOrAFailureLeavesALineOnTheRow) {
    // A second room whose guard protects 101. It shares the process holder with the fixture's rig,
    // so the results set below apply to both.
    CoordinatorRig guarded(makePauser({0, std::nullopt, {101}, 501}));
    guarded.show({hog});
    guarded.start();
    guarded.pauses->pauseApp(hog, 900);
    EXPECT_FALSE(guarded.pauses->paused().any());
    EXPECT_EQ(guarded.pauses->pauseLine(hog.key), "Not the terminal the dog was started from");

    // The result stays in force until it is cleared. Stopping 100 works and 101 fails, after which
    // 100 must be continued again for the stopped set to be empty.
    processes->results[101] = SignalResult::failed(22);
    rig.pauses->pauseApp(hog, 900);
    EXPECT_EQ(rig.pauses->pauseLine(hog.key), "Couldn't pause it: stopping 101: failed(22)");
    EXPECT_TRUE(processes->stopped.empty());
    processes->results.clear();
    rig.pauses->pauseApp(hog, 900);
    EXPECT_EQ(rig.pauses->pauseLine(hog.key), std::nullopt);
}

TEST_F(AppPausesTest, LettingOthersGoFirstWithoutAUnitLastsUntilTheAppRestarts) {
    // No unit control is available in this fixture, so the request falls back to a nice value for
    // each process.
    rig.pauses->letOthersGoFirst(hog);
    EXPECT_EQ(log, (std::vector<std::string>{"nice 100", "nice 101"}));
    EXPECT_EQ(rig.pauses->yieldState(hog.key), YieldState::untilRestart);
}

// Pauses, resumes, bowls and yields go on the history's time line with what was chosen.
TEST_F(AppPausesTest, PausesBowlsAndYieldsAreWrittenDown) {
    rig.pauses->pauseApp(hog, 900);
    rig.pauses->resumeApp(hog.key);
    rig.pauses->pauseApp(hog, std::nullopt);
    rig.pauses->resumeApp(hog.key);
    rig.commands->setBowl(Bowl::huge, hog.key);
    rig.pauses->letOthersGoFirst(hog);
    rig.pauses->stopLettingOthersGoFirst(hog.key);
    // Events wait in the recorder to be handed over with a minute, and no time passes here, so
    // they have to be flushed before they can be read.
    rig.history->flush();

    std::vector<std::pair<HistoryEventKind, std::string>> seen;
    for (const auto& [minute, batch] : rig.historyWrites) {
        for (const HistoryEvent& event : batch) {
            EXPECT_EQ(event.entity, hog.key);
            EXPECT_EQ(event.displayName, "hog");
            seen.emplace_back(event.kind, event.detail);
        }
    }
    // A timed pause is noted by its seconds and an open-ended one by a word. Resuming carries no
    // detail, and yielding is told apart by on and off.
    const std::vector<std::pair<HistoryEventKind, std::string>> expected{
        {HistoryEventKind::pause, "900"},          {HistoryEventKind::resume, ""},
        {HistoryEventKind::pause, "untilResumed"}, {HistoryEventKind::resume, ""},
        {HistoryEventKind::bowl, "huge"},          {HistoryEventKind::yield, "on"},
        {HistoryEventKind::yield, "off"},
    };
    EXPECT_EQ(seen, expected);
}

// A start tells what it found of an earlier run's pauses: notes and failures go to the log as what
// they are, and what it resumed, or could not, waits on the panel, named as last seen.
TEST_F(AppPausesTest, AStartTellsWhatItResumedOfAnEarlierRunUntilDismissed) {
    EXPECT_EQ(rig.pauses->leftoverNotice(), std::nullopt) << "nothing was left";

    Entity firefox = appWithMembers("org.mozilla.firefox", {5});
    firefox.members[0].process.identity.pid = 300;
    firefox.displayName = "Firefox";
    const EntityKey builder = EntityKey::app("org.gnome.Builder");
    auto earlier = makePauser({0, std::nullopt, {}, 501});
    // The four lists are what was resumed, what could not be, notes and failures. They must be in
    // place before start(), which is when the room asks for them.
    earlier->leftovers = LeftoverResume{{firefox.key},
                                        {builder},
                                        {"damaged paused.json set aside"},
                                        {"thawing builder.scope: busy"}};
    CoordinatorRig started(earlier);
    // Done after the rig is built and before it starts, so that the app that would not thaw
    // already counts as paused when the notice is made.
    started.pausedApps->take({{builder, std::nullopt}});  // the keeper holds what would not thaw
    started.show({firefox});
    int changes = 0;
    QObject::connect(started.pauses, &AppPauses::changed, [&] { ++changes; });
    started.start();

    // The resumed app is in the sampled snapshot, so its display name is known. The other has not
    // been seen, so the notice falls back to the text of its key.
    EXPECT_EQ(started.pauses->leftoverNotice(),
              (LeftoverNotice{{"Firefox"}, {"org.gnome.Builder"}}));
    EXPECT_EQ(started.errors(),
              (std::vector<std::string>{"resuming what an earlier run paused failed: thawing "
                                        "builder.scope: busy"}));
    const auto& lines = started.log->lines;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.level == LogLevel::info &&
               line.message ==
                   "recovering what an earlier run paused: damaged paused.json set aside";
    }));

    // The part of the notice about failed resumes follows the list of paused apps: once the app
    // leaves that list its name goes, while the resumed one stays.
    started.pausedApps->take({});  // the user resumed it from its row
    EXPECT_EQ(started.pauses->leftoverNotice(), (LeftoverNotice{{"Firefox"}, {}}));

    // Counted from here because earlier steps may have emitted changes of their own; dismissing
    // must add exactly one.
    const int before = changes;
    started.pauses->dismissLeftoverNotice();
    EXPECT_EQ(started.pauses->leftoverNotice(), std::nullopt);
    EXPECT_EQ(changes, before + 1);
}

}  // namespace
}  // namespace yipp
