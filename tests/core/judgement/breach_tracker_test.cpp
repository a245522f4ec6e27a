/*
 * These tests drive a tracker through ticks at chosen times and check the breaches it reports. In
 * each tick the tracker asks a callback for verdicts on every entity and resource, and the fixture
 * answers from a map that the test edits between ticks. A verdict starts or advances a breach,
 * while calm leaves it standing for a while before it is dropped. Time is the number passed in, so
 * the order and spacing of ticks decide each expected value.
 */
#include "core/judgement/breach_tracker.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/entity_builders.hpp"

namespace yipp {
namespace {

using testing::app;

const Entity safari = app("com.apple.Safari", 150, 1000);
const Entity mail = app("com.apple.mail", 20, 2000);
const BreachKey safariCPU{safari.key, Resource::cpu};
const BreachKey safariMemory{safari.key, Resource::memory};
const BreachKey mailCPU{mail.key, Resource::cpu};

Verdict strain(double window) {
    return Verdict{BreachReason::strain, window};
}
Verdict runaway(double window) {
    return Verdict{BreachReason::runaway, window};
}

class BreachTrackerTest : public ::testing::Test {
protected:
    BreachTracker tracker;
    // The verdicts the judge gives in the next tick; keys not listed are calm.
    std::unordered_map<BreachKey, std::vector<Verdict>> verdicts;
    // This grows with each tick, so a test that checks one tick must clear it first.
    std::vector<std::pair<BreachKey, bool>> asked;  // key and `continuing`, in call order

    std::vector<Breach> tick(double now, const std::vector<Entity>& entities = {safari, mail}) {
        return tracker.update(
            entities, now, [&](const Entity& entity, Resource resource, bool continuing) {
                const BreachKey key{entity.key, resource};
                asked.emplace_back(key, continuing);
                const auto found = verdicts.find(key);
                return found == verdicts.end() ? std::vector<Verdict>{} : found->second;
            });
    }
};

TEST_F(BreachTrackerTest, OneOverTickThenCalmLastsSixtySecondsOfCalm) {
    verdicts[safariCPU] = {strain(180)};
    // The first over tick has no earlier tick to measure from, so the breach starts with no time
    // over and no progress.
    const std::vector<Breach> first = tick(0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (Breach{1, safariCPU, 0, 0, true, 0, BreachReason::strain, 150}));

    verdicts.clear();
    for (double now = 5; now <= 60; now += 5) {
        SCOPED_TRACE(now);
        const std::vector<Breach> calm = tick(now);
        ASSERT_EQ(calm.size(), 1u);
        EXPECT_FALSE(calm[0].isOver);
        EXPECT_EQ(calm[0].progress, 0);
    }
    EXPECT_TRUE(tick(65).empty()) << "calm since 5, so 60 seconds of calm at 65";
    EXPECT_FALSE(tracker.isTracking(safariCPU));
}

TEST_F(BreachTrackerTest, ShortCalmKeepsTheIdAndOverTimeResumes) {
    verdicts[safariCPU] = {strain(100)};
    for (double now : {0, 5, 10}) tick(now);
    verdicts.clear();
    for (double now : {15, 20, 25, 30, 35, 40}) tick(now);
    verdicts[safariCPU] = {strain(100)};
    // The calm ran from 15 to 45, under the 60 seconds that would end the breach. The time over
    // adds the interval ending in an over tick, here 40 to 45, and nothing for the calm ones.
    const std::vector<Breach> again = tick(45);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, 1);
    EXPECT_TRUE(again[0].isOver);
    EXPECT_EQ(again[0].overTime, 15) << "10 before the calm plus the latest 5-second interval";
    EXPECT_EQ(again[0].since, 0);
}

TEST_F(BreachTrackerTest, DefaultWindowCompletesAfterThirtySevenOverTicks) {
    verdicts[safariCPU] = {strain(180)};
    std::vector<Breach> breaches;
    // The last of these ticks is at 175. Thirty-seven ticks are needed because only the 36
    // intervals between them count: 36 × 5 = 180.
    for (int n = 0; n < 36; ++n) breaches = tick(5.0 * n);
    EXPECT_LT(breaches.at(0).progress, 1);
    breaches = tick(5.0 * 36);
    EXPECT_EQ(breaches.at(0).progress, 1);
    EXPECT_EQ(breaches.at(0).overTime, 180);
}

TEST_F(BreachTrackerTest, ReasonIsTheClockFurthestAlongAndStrainWinsTies) {
    verdicts[safariCPU] = {strain(20), runaway(12.5)};
    tick(0);
    // After 10 seconds strain stands at 10 / 20 = 0.5 and runaway at 10 / 12.5 = 0.8, so runaway
    // is reported.
    Breach breach = tick(10).at(0);
    EXPECT_EQ(breach.reason, BreachReason::runaway);
    EXPECT_DOUBLE_EQ(breach.progress, 0.8);

    // Runaway would now be at 1.6, but progress stops at 1. Both clocks are complete, and the tie
    // goes to strain with its own time over.
    breach = tick(20).at(0);
    EXPECT_EQ(breach.progress, 1);
    EXPECT_EQ(breach.reason, BreachReason::strain);
    EXPECT_EQ(breach.overTime, 20);
}

TEST_F(BreachTrackerTest, ClocksWithoutAVerdictStandStillAndWindowsFollowTheLatestVerdict) {
    verdicts[safariCPU] = {strain(100), runaway(600)};
    tick(0);
    tick(10);
    verdicts[safariCPU] = {runaway(200)};  // a shorter window now
    tick(20);
    // Strain was last judged at 10, so it stands at 10 / 100 = 0.1, while runaway has run for 30
    // seconds.
    const Breach breach = tick(30).at(0);
    EXPECT_EQ(breach.reason, BreachReason::runaway);
    EXPECT_DOUBLE_EQ(breach.progress, 30.0 / 200) << "window taken from the latest verdict";
    verdicts[safariCPU] = {strain(100)};
    // Strain adds the interval from 30 to 40 and reaches 0.2, past the 0.15 where runaway stopped.
    const Breach later = tick(40).at(0);
    EXPECT_EQ(later.reason, BreachReason::strain);
    EXPECT_DOUBLE_EQ(later.progress, 20.0 / 100) << "strain stood still at 10 until now";
}

TEST_F(BreachTrackerTest, WindowOfZeroIsCompleteAtOnce) {
    verdicts[safariMemory] = {strain(0)};
    // No time has passed yet, so dividing time by window would be 0 / 0; a zero window must count
    // as complete instead.
    const Breach breach = tick(0).at(0);
    EXPECT_EQ(breach.progress, 1);
    EXPECT_EQ(breach.key, safariMemory);
    EXPECT_EQ(breach.lastValue, 1000);
}

TEST_F(BreachTrackerTest, AnAbsentEntityEndsAtOnceAndComesBackWithANewID) {
    verdicts[safariCPU] = {strain(180)};
    tick(0);
    // An entity that is gone gets no 60 seconds of calm. Its state is dropped in that tick, so its
    // return at 10 opens a new breach.
    EXPECT_TRUE(tick(5, {mail}).empty());
    EXPECT_EQ(tick(10).at(0).id, 2);
}

TEST_F(BreachTrackerTest, IDsFollowEntityOrderThenCPUBeforeMemoryAndResetKeepsNumbering) {
    verdicts[safariCPU] = {strain(180)};
    verdicts[safariMemory] = {strain(300)};
    verdicts[mailCPU] = {runaway(600)};
    // Mail is passed first on purpose: numbering follows the order of the list given, not that of
    // the keys.
    const std::vector<Breach> breaches = tick(0, {mail, safari});
    ASSERT_EQ(breaches.size(), 3u);
    EXPECT_EQ(breaches[0].id, 1);
    EXPECT_EQ(breaches[0].key, mailCPU);
    EXPECT_EQ(breaches[1].key, safariCPU);
    EXPECT_EQ(breaches[2].key, safariMemory);
    EXPECT_EQ(breaches[2].id, 3);

    tracker.reset();
    EXPECT_EQ(tracker.trackedCount(), 0u);
    // Three ids were used before the reset, so the next is 4. An id therefore never stands for two
    // breaches of one tracker.
    EXPECT_EQ(tick(5, {safari}).at(0).id, 4);
}

TEST_F(BreachTrackerTest, ContinuingIsTrueExactlyWhileAStateExists) {
    verdicts[safariCPU] = {strain(180)};
    tick(0);
    // The opening tick asked before any state existed, so its answers were all false and would
    // hide the one that matters.
    asked.clear();
    tick(5);
    const std::vector<std::pair<BreachKey, bool>> expected{
        {safariCPU, true},
        {safariMemory, false},
        {BreachKey{safari.key, Resource::disk}, false},
        {mailCPU, false},
        {BreachKey{mail.key, Resource::memory}, false},
        {BreachKey{mail.key, Resource::disk}, false}};
    EXPECT_EQ(asked, expected);
}

TEST_F(BreachTrackerTest, RestartZeroesBothResourcesOfOneEntityButKeepsTheirIDs) {
    verdicts[safariCPU] = {strain(100)};
    verdicts[safariMemory] = {strain(100)};
    verdicts[mailCPU] = {strain(100)};
    for (double now : {0, 5, 10, 15}) tick(now);
    // The restart also moves the point that time is measured from. Otherwise the tick at 20 would
    // credit safari with the 5 seconds since 15; mail, which was not restarted, does get them and
    // reaches 20 / 100.
    tracker.restart(safari.key, 20);
    const std::vector<Breach> breaches = tick(20);
    ASSERT_EQ(breaches.size(), 3u);
    EXPECT_EQ(breaches[0].key, safariCPU);
    EXPECT_EQ(breaches[0].id, 1);
    EXPECT_EQ(breaches[0].progress, 0);
    EXPECT_EQ(breaches[1].progress, 0);
    EXPECT_EQ(breaches[2].key, mailCPU);
    EXPECT_DOUBLE_EQ(breaches[2].progress, 0.2);
    EXPECT_DOUBLE_EQ(tick(25)[0].progress, 0.05) << "grows again from zero";
}

TEST_F(BreachTrackerTest, EndForgetsOneKeyOnly) {
    verdicts[safariCPU] = {strain(100)};
    verdicts[safariMemory] = {strain(100)};
    tick(0);
    tracker.end(safariMemory);
    tracker.end(mailCPU);  // not tracked: nothing happens
    EXPECT_TRUE(tracker.isTracking(safariCPU));
    EXPECT_FALSE(tracker.isTracking(safariMemory));
    // With the verdicts left in place the ended memory key would be over again and be tracked
    // anew. The CPU key stays listed because its calm has only just begun.
    verdicts.clear();
    const std::vector<Breach> breaches = tick(5);
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].key, safariCPU);
}

}  // namespace
}  // namespace yipp
