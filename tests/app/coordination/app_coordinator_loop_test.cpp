/*
 * Drives the watch loop by hand: a test fills a fake sampler, starts the coordinator and moves a
 * manual clock, so ticks, sleeps and saves happen inside advance() without real waiting. A tick
 * runs from the sampler's snapshot through limit checks and learning to the mood, the sort order
 * and the signals, and the tests read the outcome from the coordinator's getters. Limits that the
 * first tick must obey are set before start(), because that tick runs inside the call. The
 * coordinator, its timers and the sampler share one clock, which is why sample times and pending
 * timers can be compared exactly.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/coordination/coordinator_rig.hpp"
#include "tests/fakes/sampler_over_fakes.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::CoordinatorRig;
using testing::keysOf;

// The coordinator's sampler is a real one over fakes, whose one process spins a core.
struct RealSampling : testing::SamplerOverFakes {
    // A running total, like the CPU time a kernel reports. The sampler works from the difference
    // between two readings, so this has to keep growing and is not set back on a reset.
    uint64_t busyNanos = 0;

    // The lambdas capture this, so the object must stay in place and live as long as the fake is
    // asked for samples. Resets are passed on so that the real sampler drops its earlier reading
    // too; otherwise the first tick after a pause would show usage measured across the gap.
    explicit RealSampling(testing::FakeAsyncSampler& fake) {
        fake.produce = [this](double now) {
            busyNanos += 1'000'000'000;  // one second of CPU per tick
            setBusyCPU(busyNanos);
            return std::optional<Snapshot>(sampler.sample(now));
        };
        fake.onReset = [this] { sampler.reset(); };
    }
};

// A percentage needs two readings, so the first tick can show nothing but 0. The second comes 5 s
// later with 1 s more of CPU time: 1 / 5 gives 20 %, and those 5 s are the first that count as
// observed.
TEST(CoordinatorLoop, FirstTickPublishesZerosAndLearnsNothing) {
    CoordinatorRig rig;
    RealSampling sampling(*rig.sampler);
    int ticks = 0;
    QObject::connect(rig.coordinator, &AppCoordinator::published, [&] { ++ticks; });

    rig.start();
    EXPECT_EQ(ticks, 1) << "the first tick runs at once";
    ASSERT_EQ(rig.coordinator->entities().size(), 1u);
    EXPECT_EQ(rig.coordinator->entities()[0].cpuPercent, 0.0);
    EXPECT_TRUE(rig.coordinator->usual().stats().empty());

    rig.clock.advance(5);
    EXPECT_EQ(ticks, 2);
    EXPECT_DOUBLE_EQ(rig.coordinator->entities()[0].cpuPercent, 20.0);
    EXPECT_EQ(rig.coordinator->usual()
                  .stats()
                  .at({EntityKey::process("/usr/bin/busy"), Resource::cpu})
                  .observed,
              5.0);
}

TEST(CoordinatorLoop, FollowsThePaceAndPicksUpAChangeAtTheNextSleep) {
    CoordinatorRig rig;
    rig.start();
    // Set after start() on purpose: the timer for 1005 is already running and keeps its length.
    // The new pace holds from the sleep after it, giving 1007 and 1009.
    rig.settings->setPollInterval(2);
    rig.clock.advance(5);  // the first sleep was already 5 s long
    rig.clock.advance(4);
    EXPECT_EQ(rig.sampler->sampleTimes, (std::vector<double>{1000, 1005, 1007, 1009}));
}

TEST(CoordinatorLoop, NewAlertsSwitchToAlertModeOnceAndCalmReturnsToList) {
    CoordinatorRig rig;
    rig.settings->setLimitsSetting(testing::quickLimits());
    rig.show({app("hog", 150)});
    int alerts = 0;
    std::vector<DogMood> moods;
    QObject::connect(rig.coordinator, &AppCoordinator::alerted, [&] { ++alerts; });
    QObject::connect(rig.coordinator, &AppCoordinator::moodChanged,
                     [&] { moods.push_back(rig.coordinator->mood()); });

    rig.start();
    // The quick limits want 10 s above 50 %, and the hog holds 150 %. Ticks at 0, 5, 10 and 15 s
    // leave room for the breach to complete whichever tick its timer counts from.
    rig.clock.advance(15);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(rig.coordinator->popoverMode(), PopoverMode::alert);
    EXPECT_TRUE(rig.coordinator->alertingKeys().contains(EntityKey::app("hog")));
    EXPECT_EQ(rig.coordinator->mood(), DogMood::barking);

    rig.clock.advance(20);
    EXPECT_EQ(alerts, 1) << "an alert is reported once";

    // Both the entity and the machine calm down here, so neither the hog's share nor CPU strain
    // can keep the breach going.
    rig.show({app("hog", 1)}, MachineState::calm(2, testing::eightGiB));
    rig.clock.advance(70);  // calm long enough for the breach to end
    EXPECT_TRUE(rig.coordinator->alertingKeys().empty());
    EXPECT_EQ(rig.coordinator->popoverMode(), PopoverMode::list);
    // The dog sniffs while a breach is still building up and barks once it is complete, so
    // sniffing has to come first in the recorded moods.
    EXPECT_EQ(moods.front(), DogMood::sniffing);
    EXPECT_NE(std::find(moods.begin(), moods.end(), DogMood::barking), moods.end());
}

TEST(CoordinatorLoop, SortsByAlertThenProgressThenValueAndResortsOnSwitch) {
    CoordinatorRig rig;
    rig.settings->setLimitsSetting(testing::quickLimits());
    Entity small = app("small", 10, 900);
    Entity big = app("big", 20, 100);
    Entity hog = app("hog", 150, 500);
    rig.show({small, big, hog});
    rig.start();
    // At 5 s the hog is at most halfway through its 10 s, so it leads by progress and not by a
    // finished alert. The other two stay under 50 % and are ordered by value: 20 before 10.
    rig.clock.advance(5);
    EXPECT_EQ(keysOf(rig.coordinator->sortedEntities()),
              (std::vector<std::string>{"hog", "big", "small"}));

    // No tick follows this call, so the new order must come from sorting the entities already
    // held. By memory alone the hog's 500 would stand between 900 and 100; its first place shows
    // that progress outranks the value.
    rig.coordinator->setSortResource(SortResource::memory);
    EXPECT_EQ(keysOf(rig.coordinator->sortedEntities()),
              (std::vector<std::string>{"hog", "small", "big"}))
        << "the breaching entity stays first; the rest follow memory at once";
}

TEST(CoordinatorLoop, SnoozingAnAlertingEntityQuietsItAtOnce) {
    CoordinatorRig rig;
    rig.settings->setLimitsSetting(testing::quickLimits());
    // The hog has less memory than the other app, 100 against 900. Under the memory sort it can
    // therefore lead only through its alert, which makes the loss of that lead visible after the
    // snooze.
    rig.show({app("quiet", 30, 900), app("hog", 150, 100)});
    rig.start();
    rig.clock.advance(15);
    ASSERT_TRUE(rig.coordinator->alertingKeys().contains(EntityKey::app("hog")));
    rig.coordinator->setSortResource(SortResource::memory);
    ASSERT_EQ(keysOf(rig.coordinator->sortedEntities()).front(), "hog");

    rig.commands->snooze(EntityKey::app("hog"), SnoozeDuration::oneHour);
    EXPECT_TRUE(rig.coordinator->alertingKeys().empty()) << "a muted breach leaves the open alerts";
    // Snoozing filters the breach and does not delete it: breaches() still lists it, while
    // activeBreaches(), breach() and the mood treat the entity as quiet.
    EXPECT_FALSE(rig.coordinator->breaches().empty()) << "the breach itself goes on";
    EXPECT_TRUE(rig.coordinator->activeBreaches().empty());
    EXPECT_FALSE(rig.coordinator->breach(EntityKey::app("hog")));
    EXPECT_EQ(keysOf(rig.coordinator->sortedEntities()).front(), "quiet")
        << "no progress to sort by";
    EXPECT_EQ(rig.coordinator->mood(), DogMood::napping);
}

TEST(CoordinatorLoop, NoTicksWhilePausedAndTheFirstAfterwardsStartsAfresh) {
    CoordinatorRig rig;
    RealSampling sampling(*rig.sampler);
    rig.start();
    rig.clock.advance(5);
    ASSERT_GT(rig.coordinator->entities()[0].cpuPercent, 0.0);

    // The pause starts at 1005 and ends at 1065. The 55 s step stops just short of that end, and
    // the next 5 s reach it exactly.
    rig.coordinator->goOffDutyFor(60);
    const std::size_t samplesBefore = rig.sampler->sampleTimes.size();
    rig.clock.advance(55);
    EXPECT_EQ(rig.sampler->sampleTimes.size(), samplesBefore);
    EXPECT_EQ(rig.coordinator->mood(), DogMood::napping);

    rig.clock.advance(5);  // the pause ends as this pass begins
    EXPECT_EQ(rig.sampler->resets, 1);
    EXPECT_EQ(rig.sampler->sampleTimes.size(), samplesBefore + 1);
    // The process used more CPU time in the meantime, but after the reset this reading has no
    // earlier one to be compared with, so it shows 0 like a first tick.
    EXPECT_EQ(rig.coordinator->entities()[0].cpuPercent, 0.0) << "the sampler was reset";
}

TEST(CoordinatorLoop, AGapLongerThanThreeTicksTeachesNothing) {
    CoordinatorRig rig;
    rig.settings->setPollInterval(2);
    rig.show({app("steady", 40)});
    rig.start();
    // With a 2 s pace, a gap of up to 6 s may count as one tick. The 10 s gap is beyond that, so
    // the usage is shown but not learned.
    rig.coordinator->goOffDutyFor(9);  // the next real tick comes 10 s after the first
    rig.clock.advance(10);
    ASSERT_EQ(rig.sampler->sampleTimes.size(), 2u);
    EXPECT_TRUE(rig.coordinator->usual().stats().empty())
        << "at most 3 × 2 s may count as one tick";

    // This tick follows the last by the normal 2 s, so learning begins here, with 2 s observed and
    // nothing added for the long gap.
    rig.clock.advance(2);
    EXPECT_EQ(
        rig.coordinator->usual().stats().at({EntityKey::app("steady"), Resource::cpu}).observed,
        2.0);
}

TEST(CoordinatorLoop, SavesUsualEveryFiveMinutesAndLogsAFailureWithoutRetrying) {
    CoordinatorRig rig;
    rig.show({app("steady", 40)});
    rig.start();
    rig.clock.advance(300);
    const auto file = rig.dataFolder.root() / "yippYippCPU" / "usual.json";
    ASSERT_TRUE(std::filesystem::exists(file));

    // A folder in the file's place makes every save fail.
    std::filesystem::remove(file);
    // This turns usual.json into a directory with another one inside, so a file can no longer be
    // written there or moved into its place.
    std::filesystem::create_directories(file / "blocker");
    rig.clock.advance(300);
    ASSERT_EQ(rig.errors().size(), 1u);
    EXPECT_TRUE(rig.errors()[0].starts_with("saving usual usage failed: ")) << rig.errors()[0];
    // Saves fall due at 300, 600 and 900 s after the start. This step ends at 895 s, before the
    // third, and the next ends at 905 s, just past it.
    rig.clock.advance(295);
    EXPECT_EQ(rig.errors().size(), 1u) << "no retry before another 300 s";
    rig.clock.advance(10);
    EXPECT_EQ(rig.errors().size(), 2u);
}

TEST(CoordinatorLoop, LoadsAndPrunesLearnedUsageAtStart) {
    CoordinatorRig rig;
    UsualUsage known;
    known.record({app("recent", 10)}, 5, 15, rig.clock.now().adding(-86400));
    known.record({app("stale", 10)}, 5, 15, rig.clock.now().adding(-40 * 86400.0));
    // Written before start() because the learned usage is read there. One entry is a day old and
    // the other forty, so they lie on either side of the thirty-day limit.
    ASSERT_FALSE(UsualUsageStore(rig.dataFolder.root()).save(known));

    rig.start();
    EXPECT_TRUE(
        rig.coordinator->usual().stats().contains({EntityKey::app("recent"), Resource::cpu}));
    EXPECT_FALSE(
        rig.coordinator->usual().stats().contains({EntityKey::app("stale"), Resource::cpu}));
}

TEST(CoordinatorLoop, EverySavePrunesWhatWasNotSeenForThirtyDays) {
    CoordinatorRig rig;
    rig.show({app("brief", 10), app("steady", 10)});
    rig.start();
    rig.clock.advance(5);
    rig.show({app("steady", 10)});
    ASSERT_TRUE(
        rig.coordinator->usual().stats().contains({EntityKey::app("brief"), Resource::cpu}));

    // The app has been running for a month since "brief" was last seen.
    rig.clock.date = rig.clock.date.adding(31 * 86400.0);
    rig.clock.advance(300);
    EXPECT_FALSE(
        rig.coordinator->usual().stats().contains({EntityKey::app("brief"), Resource::cpu}));
    // Reading the file back shows that pruning happens before the write, not just in memory
    // afterwards.
    const UsualUsage saved = UsualUsageStore(rig.dataFolder.root()).load();
    EXPECT_FALSE(saved.stats().contains({EntityKey::app("brief"), Resource::cpu}));
    EXPECT_TRUE(saved.stats().contains({EntityKey::app("steady"), Resource::cpu}));
}

TEST(CoordinatorLoop, SleepStopsTheLoopAndWakeResetsBeforeStartingAgain) {
    CoordinatorRig rig;
    rig.settings->setLimitsSetting(testing::quickLimits());
    rig.show({app("hog", 150)});
    rig.start();
    rig.clock.advance(5);
    ASSERT_FALSE(rig.coordinator->breaches().empty());

    rig.coordinator->willSleep();
    const std::size_t samplesBefore = rig.sampler->sampleTimes.size();
    rig.clock.advance(60);
    EXPECT_EQ(rig.sampler->sampleTimes.size(), samplesBefore) << "no ticks while asleep";

    // The wake tick runs inside this call, so the hog is in breach again at once, but with 0 s on
    // its timer: the time before the sleep does not count towards the limit.
    rig.coordinator->didWake();
    EXPECT_EQ(rig.sampler->resets, 1);
    EXPECT_EQ(rig.sampler->sampleTimes.size(), samplesBefore + 1)
        << "a fresh tick right after waking";
    EXPECT_EQ(rig.coordinator->breaches().at(0).overTime, 0.0) << "breach timers start again";
    // A second pending timer would mean that the loop from before the sleep had survived next to
    // the new one.
    EXPECT_EQ(rig.clock.pendingCount(), 1u) << "exactly one loop runs";
}

TEST(CoordinatorLoop, ASampleInFlightDoesNotBlockCommandsAndAFailedSampleIsLogged) {
    CoordinatorRig rig;
    rig.show({app("a", 10)});
    // With hold set, the fake keeps each request in pending until releaseAll(), which stands for a
    // sampler still busy on another thread.
    rig.sampler->hold = true;
    rig.start();
    ASSERT_EQ(rig.sampler->pending.size(), 1u);

    rig.coordinator->goOffDutyFor(1800);  // a command while the sample is out
    EXPECT_TRUE(rig.settings->pausedUntil().has_value());
    rig.sampler->releaseAll();
    // The answer is still taken in, although the dog went off duty while it was on its way.
    EXPECT_EQ(rig.coordinator->entities().size(), 1u);

    rig.coordinator->returnToDuty();
    rig.sampler->hold = false;
    // An empty optional stands for a failed sample. The tick is skipped with one logged line, and
    // the next is still scheduled, so two ticks give two errors.
    rig.sampler->produce = [](double) { return std::optional<Snapshot>(); };
    rig.clock.advance(5);
    EXPECT_EQ(rig.errors(),
              (std::vector<std::string>{"sampling failed: unreadable; skipping this tick"}));
    rig.clock.advance(5);
    EXPECT_EQ(rig.errors().size(), 2u) << "the loop keeps going";
}

// Each tick's entities differ a little, as real ones do, and nothing is ever over its limit.
struct DriftingEntities {
    int tick = 0;

    explicit DriftingEntities(testing::FakeAsyncSampler& fake) {
        fake.produce = [this](double) {
            ++tick;
            return std::optional<Snapshot>(
                Snapshot{{app("a", 1.0 + tick % 3), app("b", 2.0 - tick % 2, 100)},
                         MachineState::calm(2, testing::eightGiB),
                         {}});
        };
    }
};

TEST(CoordinatorLoop, TheSamplerKeepsThePaceAndEachTickWakesTheMainThreadOnce) {
    CoordinatorRig rig;
    DriftingEntities drifting(*rig.sampler);
    rig.start();
    rig.clock.advance(60);

    EXPECT_EQ(rig.sampler->answers, 13) << "one answer at the start and one every 5 s";
    // Both counters see the same clock, so they can match only if each timer set on it was the
    // sampler's own.
    EXPECT_EQ(rig.clock.scheduledCount, static_cast<std::size_t>(rig.sampler->paceTimersSet))
        << "the main thread sets no timer of its own while on duty";
    EXPECT_EQ(rig.sampler->givenBack, 13) << "every snapshot goes back to be filled again";
}

TEST(CoordinatorLoop, WithThePanelClosedATickThatChangesNothingTheDogShowsPublishesNothing) {
    CoordinatorRig rig;
    rig.settings->setLimitsSetting(testing::quickLimits());
    DriftingEntities drifting(*rig.sampler);
    bool panelShown = false;
    // The coordinator is given a question to ask, not a value, so flipping the local variable
    // takes effect at the next tick without another call.
    rig.coordinator->setPanelShown([&] { return panelShown; });
    int published = 0;
    int changed = 0;
    QObject::connect(rig.coordinator, &AppCoordinator::published, [&] { ++published; });
    QObject::connect(rig.coordinator, &AppCoordinator::changed, [&] { ++changed; });

    rig.start();
    ASSERT_EQ(published, 1) << "the first tick shows the dog";
    rig.clock.advance(60);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(changed, 1);
    // Thirteen ticks have run, and 13 % 3 is 1, so the first app stands at 2 % even though nothing
    // was published after the first tick.
    EXPECT_EQ(rig.coordinator->entities()[0].cpuPercent, 1.0 + drifting.tick % 3)
        << "the state itself follows every tick";

    panelShown = true;
    rig.clock.advance(5);
    EXPECT_EQ(published, 2) << "an open panel shows every tick";
    panelShown = false;
    rig.sampler->produce = [](double) {
        return std::optional<Snapshot>(Snapshot{{app("hog", 150)}, testing::strainedMachine(), {}});
    };
    // A first tick over the limit starts a breach without completing it, so the mood turns to
    // sniffing. That change alone is enough to publish.
    rig.clock.advance(5);
    EXPECT_EQ(published, 3) << "the dog's new mood is shown with the panel closed";
    EXPECT_EQ(rig.coordinator->mood(), DogMood::sniffing);
}

TEST(CoordinatorLoop, APanelThatOpensFindsTheLatestTickInItsOrder) {
    CoordinatorRig rig;
    rig.coordinator->setPanelShown([] { return false; });
    rig.start();
    rig.show({app("small", 10), app("big", 20)});
    rig.clock.advance(5);
    // The two apps swap places between ticks, 10 against 20 and then 30 against 20. An order kept
    // from the earlier tick would put "big" first.
    rig.show({app("small", 30), app("big", 20)});
    rig.clock.advance(5);

    EXPECT_EQ(keysOf(rig.coordinator->sortedEntities()),
              (std::vector<std::string>{"small", "big"}));
    EXPECT_EQ(rig.coordinator->sortedEntities()[0].cpuPercent, 30.0);
}

}  // namespace
}  // namespace yipp
