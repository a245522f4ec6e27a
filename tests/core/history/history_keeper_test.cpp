/*
 * Checks how a history keeper behaves when its store refuses writes, with a fake store in place of
 * a database. The fake's state outlives the stores the keeper makes, so a test can switch a fault
 * on or off and then look at what was written. Minutes go in through write, a fault makes the
 * keeper hold them, and retry or clear sets it going again.
 */
#include "core/history/history_keeper.hpp"

#include <gtest/gtest.h>

#include "tests/core/history/held_minutes.hpp"
#include "tests/fakes/fake_history_store.hpp"

namespace yipp {
namespace {

using testing::FakeHistoryStore;

using testing::heldBark;

Date minute(int index) {
    return testing::heldMinuteStart(index);
}

HistoryMinute minuteAt(int index) {
    return testing::heldMinute(index);
}

class HistoryKeeperTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeHistoryStore::State> file = std::make_shared<FakeHistoryStore::State>();
    // The stores the keeper makes share one state, so rows and faults carry over from one to the
    // next. The state has to be declared first, as the lambda copies its pointer while the members
    // are built.
    HistoryKeeper keeper{[state = file] { return std::make_unique<FakeHistoryStore>(state); }};

    std::vector<Date> startsWritten() const {
        std::vector<Date> starts;
        for (const auto& written : file->minutes) starts.push_back(written.start);
        return starts;
    }
};

// Each kind of fault pauses the history; what came meanwhile is written in order on the retry
// after the fault is gone, and nothing is tried in between.
TEST_F(HistoryKeeperTest, APausedHistoryHoldsItsMinutesUntilARetryGetsThemIn) {
    for (const HistoryProblem fault :
         {HistoryProblem::inUse, HistoryProblem::full, HistoryProblem::unwritable}) {
        SCOPED_TRACE(toString(fault));
        // One keeper serves the three faults, so the rows of the pass before must go or they would
        // be counted again.
        file->minutes.clear();
        file->events.clear();
        keeper.write(minuteAt(0), {heldBark(0)}, 7, minute(1));
        file->failWith(fault);
        keeper.write(minuteAt(1), {heldBark(1)}, 7, minute(2));
        EXPECT_EQ(keeper.problem(), fault);
        EXPECT_EQ(keeper.problemDetail(), "fake " + std::string(toString(fault)));
        const int opens = file->opens;
        keeper.write(minuteAt(2), {}, 7, minute(3));
        // Events without a minute take a place of their own: with minutes 1 and 2 that makes the
        // three held.
        keeper.write(std::nullopt, {heldBark(3)}, 7, minute(3));
        EXPECT_EQ(file->opens, opens) << "while paused only a retry touches the file";

        keeper.retry(minute(4));
        EXPECT_EQ(keeper.problem(), fault) << "the fault still stands";
        EXPECT_EQ(keeper.heldCount(), 3u);

        file->failWith(std::nullopt);
        keeper.retry(minute(5));
        EXPECT_EQ(keeper.problem(), std::nullopt);
        EXPECT_EQ(keeper.problemDetail(), "");
        EXPECT_EQ(keeper.heldCount(), 0u);
        EXPECT_EQ(startsWritten(), (std::vector<Date>{minute(0), minute(1), minute(2)}));
        EXPECT_EQ(file->events.size(), 3u);
    }
}

TEST_F(HistoryKeeperTest, WhatIsHeldIsBoundedAndTheOldestGoFirst) {
    file->failWith(HistoryProblem::full);
    // Five more than fit, so minutes 0 to 4 are dropped and minute 5 becomes the oldest. Reading
    // the dropped count also resets it.
    const int total = static_cast<int>(HistoryKeeper::maxHeld) + 5;
    for (int index = 0; index < total; ++index) keeper.write(minuteAt(index), {}, 7, minute(index));
    EXPECT_EQ(keeper.heldCount(), HistoryKeeper::maxHeld);
    EXPECT_EQ(keeper.takeDropped(), 5u);
    EXPECT_EQ(keeper.takeDropped(), 0u);

    file->failWith(std::nullopt);
    keeper.retry(minute(total));
    ASSERT_EQ(file->minutes.size(), HistoryKeeper::maxHeld);
    EXPECT_EQ(file->minutes.front().start, minute(5));
    EXPECT_EQ(file->minutes.back().start, minute(total - 1));
}

TEST_F(HistoryKeeperTest, PrunesOnceAnHourAfterWritesThatWorked) {
    keeper.write(minuteAt(0), {}, 7, minute(0));
    keeper.write(minuteAt(1), {}, 7, minute(1));
    EXPECT_EQ(file->prunes, 1);
    // Minute 61 lies more than an hour after the prune at minute 0; minute 1 did not.
    keeper.write(minuteAt(61), {}, 7, minute(61));
    EXPECT_EQ(file->prunes, 2);
}

TEST_F(HistoryKeeperTest, ClearingDropsWhatIsHeldAndStartsOver) {
    keeper.write(minuteAt(0), {}, 7, minute(0));
    file->failWith(HistoryProblem::inUse);
    keeper.write(minuteAt(1), {}, 7, minute(1));
    // A failed clear leaves the keeper paused; a later one that works ends the pause without a
    // retry.
    EXPECT_FALSE(keeper.clear());
    EXPECT_EQ(keeper.problem(), HistoryProblem::inUse);

    file->failWith(std::nullopt);
    EXPECT_TRUE(keeper.clear());
    EXPECT_EQ(keeper.problem(), std::nullopt);
    EXPECT_EQ(keeper.heldCount(), 0u);
    EXPECT_TRUE(file->minutes.empty());
}

TEST(HistoryKeeperWithoutAFile, SaysSoAndHoldsNothing) {
    HistoryKeeper keeper(nullptr);
    keeper.write(minuteAt(0), {}, 7, minute(0));
    EXPECT_EQ(keeper.problem(), HistoryProblem::unwritable);
    EXPECT_EQ(keeper.heldCount(), 0u);
    keeper.retry(minute(1));
    EXPECT_FALSE(keeper.clear());
}

}  // namespace
}  // namespace yipp
