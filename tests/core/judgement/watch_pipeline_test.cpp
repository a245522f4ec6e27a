/*
 * Drives the pipeline from machine readings to breaches, mood and alerts, at times given by the
 * test. step takes new readings, records them and advances the breach timers, while reevaluate
 * takes none and reapplies muting and pausing to what the last step left. The machine is strained
 * throughout and both limits run 100 s, so progress is the seconds over the limit divided by 100.
 * Breach ids are handed out in order, so an id shows whether a breach is old or new.
 */
#include "core/judgement/watch_pipeline.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/entity_builders.hpp"

namespace yipp {
namespace {

using testing::appWithMembers;

constexpr uint64_t GiB = 1'073'741'824ULL;

// 400 % on a busy 8-core machine (half the CPU in use) and 4 GiB under critical pressure;
// no member spins a core, so only strain verdicts are given.
const Entity hog = appWithMembers("com.example.Hog", {80, 80, 80, 80, 80}, 4 * GiB);
// Its 3 of 16 GiB are a share of 0.1875, above the memory limit of 0.15, while its CPU is far
// below the limit.
const Entity quiet = appWithMembers("com.example.Quiet", {1}, 3 * GiB);
const BreachKey hogCPU{hog.key, Resource::cpu};
const BreachKey hogMemory{hog.key, Resource::memory};

MachineState strained() {
    MachineState machine = MachineState::calm(8, 16 * GiB);
    machine.cpuBusy = 1.0;
    machine.memoryPressure = MemoryPressure::critical;
    return machine;
}

class WatchPipelineTest : public ::testing::Test {
protected:
    WatchPipeline pipeline;
    Limits limits{Limit{100, 100}, Limit{0.15, 100}};
    WatchPipeline::Bowls bowls;
    UsualUsage usual;
    std::unordered_set<EntityKey> muted;
    bool paused = false;
    std::vector<Entity> entities{hog};

    WatchPipeline::MutedPredicate isMuted() {
        return [this](const EntityKey& key) { return muted.contains(key); };
    }
    WatchPipeline::Step step(double now) {
        return pipeline.step(entities, strained(), limits, bowls, usual, isMuted(), paused, now);
    }
    WatchPipeline::Step reevaluate(double now) {
        return pipeline.reevaluate(isMuted(), paused, now);
    }
    // Steps every 10 seconds from `from` to `to`; returns the last step.
    WatchPipeline::Step stepRange(double from, double to) {
        WatchPipeline::Step last;
        // Both ends are stepped, so 0 to 40 makes five calls.
        for (double now = from; now <= to; now += 10) last = step(now);
        return last;
    }
    // Returns a reference into the step. With a temporary, as in find(step(140), hogCPU), it is
    // valid until the end of that full expression, so read the field there and do not keep the
    // reference.
    static const Breach& find(const WatchPipeline::Step& step, const BreachKey& key) {
        for (const Breach& breach : step.breaches) {
            if (breach.key == key) return breach;
        }
        throw std::runtime_error("no breach for the key");
    }
};

TEST_F(WatchPipelineTest, BreachesGrowIntoAnAlert) {
    // Progress reaches 0.4 here and 0.5 at the next step, where sniffing turns into growling. The
    // alert waits for 1.0 at 100 s.
    WatchPipeline::Step last = stepRange(0, 40);
    EXPECT_EQ(last.mood, DogMood::sniffing);
    EXPECT_EQ(last.strain, (Strain{true, true}));
    last = stepRange(50, 90);
    EXPECT_EQ(last.mood, DogMood::growling);
    EXPECT_TRUE(last.newAlerts.empty());
    last = step(100);
    ASSERT_EQ(last.breaches.size(), 2u);
    EXPECT_EQ(last.newAlerts, last.breaches);
    EXPECT_EQ(last.breaches[0].key, hogCPU);
    EXPECT_EQ(last.mood, DogMood::barking);
    EXPECT_EQ(pipeline.engine().openAlertIDs(), (MoodEngine::IDs{1, 2}));
}

TEST_F(WatchPipelineTest, PausedStepsRecordHistoryAndStrainButTrackNothing) {
    stepRange(0, 100);
    paused = true;
    const WatchPipeline::Step pausedStep = step(110);
    EXPECT_EQ(pausedStep, (WatchPipeline::Step{DogMood::napping, {}, {}, Strain{true, true}}));
    EXPECT_EQ(pipeline.tracker().trackedCount(), 0u);
    // Steps 0 to 100 give 11 points and the paused one a twelfth, so the pause leaves no gap in
    // the history.
    EXPECT_EQ(pipeline.history().series(hog.key, Resource::cpu, -1e9).size(), 12u);

    paused = false;
    const WatchPipeline::Step resumed = step(120);
    ASSERT_EQ(resumed.breaches.size(), 2u);
    EXPECT_EQ(resumed.breaches[0].id, 3) << "nothing carried over the pause";
    EXPECT_EQ(resumed.breaches[0].progress, 0);
    EXPECT_EQ(resumed.mood, DogMood::sniffing);
}

TEST_F(WatchPipelineTest, SnoozedBreachKeepsAccumulatingUnseenAndRestartsWhenTheSnoozeEnds) {
    EXPECT_DOUBLE_EQ(find(stepRange(0, 70), hogCPU).progress, 0.7);
    muted.insert(hog.key);
    WatchPipeline::Step last = step(80);
    EXPECT_DOUBLE_EQ(find(last, hogCPU).progress, 0.8);
    EXPECT_EQ(last.mood, DogMood::napping);
    last = stepRange(90, 120);
    // Progress stops at 1, though 120 s would make 1.2. Reaching the limit while muted raises no
    // alert.
    EXPECT_EQ(find(last, hogCPU).progress, 1);
    EXPECT_TRUE(last.newAlerts.empty());
    EXPECT_EQ(last.mood, DogMood::napping);

    muted.clear();
    last = step(130);
    // The breach keeps its id but its clock starts again, so the end of a snooze does not bring an
    // instant alert.
    EXPECT_EQ(find(last, hogCPU).id, 1);
    EXPECT_EQ(find(last, hogCPU).progress, 0);
    EXPECT_EQ(find(last, hogMemory).progress, 0);
    EXPECT_EQ(last.mood, DogMood::sniffing);
    EXPECT_DOUBLE_EQ(find(step(140), hogCPU).progress, 0.1);
}

TEST_F(WatchPipelineTest, ReevaluateAppliesMutingAtOnce) {
    stepRange(0, 70);
    muted.insert(hog.key);
    WatchPipeline::Step now = reevaluate(75);
    EXPECT_EQ(now.mood, DogMood::napping) << "no waiting for the next tick";
    // No reading came after 70, so progress stays at 0.7 and does not become 0.75.
    EXPECT_DOUBLE_EQ(find(now, hogCPU).progress, 0.7);
    EXPECT_EQ(now.strain, (Strain{true, true}));

    muted.clear();
    now = reevaluate(76);
    EXPECT_EQ(find(now, hogCPU).progress, 0);
    EXPECT_EQ(find(now, hogMemory).progress, 0);
    EXPECT_EQ(now.mood, DogMood::sniffing);
    // Progress counts from the reevaluate at 76, not from the last step: 4 s of 100.
    EXPECT_DOUBLE_EQ(find(step(80), hogCPU).progress, 0.04) << "clocks restarted at 76";
}

TEST_F(WatchPipelineTest, PausedReevaluateDropsEverything) {
    stepRange(0, 100);
    paused = true;
    const WatchPipeline::Step now = reevaluate(105);
    // The strain is still that of the step at 100, since reevaluate gets no machine state.
    EXPECT_EQ(now, (WatchPipeline::Step{DogMood::napping, {}, {}, Strain{true, true}}));
    EXPECT_EQ(pipeline.tracker().trackedCount(), 0u);
}

TEST_F(WatchPipelineTest, EndBreachLeavesTheOtherResourceAlone) {
    stepRange(0, 50);
    pipeline.endBreach(hogMemory);
    EXPECT_FALSE(pipeline.tracker().isTracking(hogMemory));
    const WatchPipeline::Step now = reevaluate(55);
    ASSERT_EQ(now.breaches.size(), 1u);
    EXPECT_EQ(now.breaches[0].key, hogCPU);
    // The CPU breach began at 0 and still shows the progress of the step at 50.
    EXPECT_DOUBLE_EQ(now.breaches[0].progress, 0.5);
    EXPECT_EQ(find(step(60), hogMemory).id, 3) << "still over: a new breach";
}

TEST_F(WatchPipelineTest, ResetTimersKeepsIgnoresAndHistory) {
    stepRange(0, 100);
    pipeline.engine().ignore(hogCPU, 100);
    pipeline.engine().ignore(hogMemory, 100);
    pipeline.resetTimers();
    EXPECT_EQ(pipeline.tracker().trackedCount(), 0u);
    EXPECT_EQ(pipeline.engine().mood(), DogMood::napping);
    EXPECT_TRUE(reevaluate(101).breaches.empty());
    EXPECT_EQ(pipeline.history().series(hog.key, Resource::cpu, -1e9).size(), 11u);

    // 200 s is twice the time limit, so without the ignores this run would end in barking.
    const WatchPipeline::Step afterWake = stepRange(400, 600);
    EXPECT_EQ(afterWake.breaches.at(0).id, 3);
    EXPECT_EQ(afterWake.breaches.at(0).progress, 1);
    EXPECT_EQ(afterWake.mood, DogMood::napping) << "a new id under an ignored key";
}

TEST_F(WatchPipelineTest, BowlsApplyPerAppAndMissingOnesAreRegular) {
    entities = {hog, quiet};
    // Under the bottomless bowl the hog's 4 GiB is no memory breach, but its CPU still counts.
    // Quiet has no entry in bowls.
    bowls[hog.key] = Bowl::bottomless;
    const WatchPipeline::Step now = step(0);
    ASSERT_EQ(now.breaches.size(), 2u);
    EXPECT_EQ(now.breaches[0].key, hogCPU);
    EXPECT_EQ(now.breaches[1].key, (BreachKey{quiet.key, Resource::memory}));
}

}  // namespace
}  // namespace yipp
