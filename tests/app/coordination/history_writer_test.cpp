/*
 * Exercises HistoryWriter, which stores minutes and events on its own thread and reports back
 * through signals. The first tests use real SQLite files to check pruning, clearing, places that
 * cannot be written and a file locked by a second connection. The retry tests swap in a fake store
 * with scripted faults and let the manual clock fire the retry timer. Because answers cross
 * threads, a test has to wait for the writes and then run the event loop before it looks at
 * problem() or at a signal's effect.
 */
#include "app/coordination/history_writer.hpp"

#include <gtest/gtest.h>

#include "core/history/sqlite_database.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/fake_history_store.hpp"
#include "tests/fakes/manual_clock.hpp"
#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

using testing::FakeHistoryStore;
using testing::spinUntil;

// A whole minute: 1,700,000,040 is 60 x 28,333,334, so adding multiples of 60 gives further minute
// starts.
const Date today = Date::fromUnix(1'700'000'040);
constexpr double day = 86400;

HistoryMinute minuteAt(Date start) {
    return HistoryMinute{
        start,    0.5,   MemoryPressure::normal,
        Strain{}, false, {HistoryUsage{EntityKey::app("a.desktop"), "A", 10, 20, 100, 200}}};
}

HistoryEvent barkAt(Date time) {
    return HistoryEvent{time, HistoryEventKind::bark, EntityKey::app("a.desktop"),
                        "A",  Resource::cpu,          "strain"};
}

class HistoryWriterTest : public ::testing::Test {
protected:
    testing::ManualClock clock;
    testing::FixtureTree folder;
    std::filesystem::path file = folder.root() / "yippYippCPU" / "history.sqlite3";

    // Retries prune by the clock's date, which the minutes written are near.
    HistoryWriterTest() { clock.date = today; }

    // Counts through a separate reader, so it sees only what has reached the file. The range runs
    // from 100 days back to a day ahead, wide enough that a minute missing from the count was
    // pruned and not just out of view.
    std::size_t minutesStored() const {
        HistoryStore reader(file);
        reader.openForReading();
        return reader.machineMinutes(today.adding(-100 * day), today.adding(day)).size();
    }
};

TEST_F(HistoryWriterTest, WritesOffTheGuiThreadAndPrunesWhatIsTooOld) {
    HistoryWriter writer(file, clock, clock);
    // The last argument is the date pruning counts from. Dated ten days ago, like the minute
    // itself, this write keeps it.
    writer.write(minuteAt(today.adding(-10 * day)), {barkAt(today.adding(-10 * day))}, 7,
                 today.adding(-10 * day));
    writer.waitForWrites();
    EXPECT_EQ(minutesStored(), 1u);

    // The same 7 now counts from today, so the minute and the event from ten days ago both fall
    // out.
    writer.write(minuteAt(today), {}, 7, today);
    // A write may carry events without a minute. This adds the one event counted below and leaves
    // the minute count at one.
    writer.write(std::nullopt, {barkAt(today.adding(30))}, 7, today.adding(30));
    writer.waitForWrites();
    EXPECT_EQ(minutesStored(), 1u) << "the minute from ten days ago is gone";
    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    EXPECT_EQ(reader.events(today.adding(-100 * day), today.adding(day)).size(), 1u);
    EXPECT_EQ(writer.problem(), std::nullopt);
}

TEST_F(HistoryWriterTest, ClearingEmptiesTheFile) {
    HistoryWriter writer(file, clock, clock);
    writer.write(minuteAt(today), {barkAt(today)}, 7, today);
    bool cleared = false;
    QObject::connect(&writer, &HistoryWriter::cleared, [&](bool ok) { cleared = ok; });
    // Queued behind the write above, so the minute is stored first and then removed; the count of
    // zero depends on that order.
    writer.clear();
    ASSERT_TRUE(spinUntil([&] { return cleared; }));
    EXPECT_EQ(minutesStored(), 0u);
}

TEST_F(HistoryWriterTest, AnUnwritablePlaceIsReportedAndNothingStops) {
    // Nothing can be created under /sys, not even by root.
    HistoryWriter writer(std::filesystem::path("/sys/yippYippCPU-history-test/history.sqlite3"),
                         clock, clock);
    int heard = 0;
    QObject::connect(&writer, &HistoryWriter::problemChanged, [&] { ++heard; });
    writer.write(minuteAt(today), {}, 7, today);
    // The failure happens on the writer's thread, and the signal is heard only when this thread
    // runs its event loop.
    ASSERT_TRUE(spinUntil([&] { return heard > 0; }));
    EXPECT_EQ(writer.problem(), HistoryProblem::unwritable);

    // Having no path at all is a problem too, but one that no later attempt could cure, so no
    // retry is scheduled.
    HistoryWriter nowhere(std::nullopt, clock, clock);
    nowhere.write(minuteAt(today), {}, 7, today);
    ASSERT_TRUE(spinUntil([&] { return nowhere.problem().has_value(); }));
    EXPECT_FALSE(nowhere.isRetrying()) << "there is nothing to try again";
}

// The writer over a fake file whose faults the test sets, with the manual clock's timers.
class HistoryWriterRetryTest : public HistoryWriterTest {
protected:
    // Shared by every store the factory below creates, so faults, open counts and stored minutes
    // outlive a single store. It and the log are declared before the writer because the writer's
    // initializer uses them.
    std::shared_ptr<FakeHistoryStore::State> fake = std::make_shared<FakeHistoryStore::State>();
    std::shared_ptr<testing::RecordingLogSink> log = std::make_shared<testing::RecordingLogSink>();
    HistoryWriter writer{[state = fake] { return std::make_unique<FakeHistoryStore>(state); },
                         clock, clock, Logger(log, "history")};

    // Lets the writing thread finish and its answers arrive.
    void settle() {
        writer.waitForWrites();
        // Comes after the wait, because the writing thread has posted its answers only once its
        // work is done. Sent any earlier, the events could miss them.
        QCoreApplication::sendPostedEvents();
    }
    // Moving the clock may fire the retry timer, which hands work to the writing thread, so the
    // result has to be settled before anything is checked.
    void advance(double seconds) {
        clock.advance(seconds);
        settle();
    }
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log->lines) lines.push_back(line.message);
        return lines;
    }
};

TEST_F(HistoryWriterRetryTest, APausedHistoryTriesAgainEveryMinuteAndResumes) {
    fake->failWith(HistoryProblem::inUse);
    writer.write(minuteAt(today), {}, 7, today);
    settle();
    EXPECT_EQ(writer.problem(), HistoryProblem::inUse);
    EXPECT_TRUE(writer.isRetrying());
    // Handed over during the pause, this minute has to be held next to the first one until a retry
    // succeeds.
    writer.write(minuteAt(today.adding(60)), {}, 7, today.adding(60));
    settle();
    // Taken after both writes, so any further open can come only from the timer.
    const int opensWhilePaused = fake->openCount();

    advance(HistoryWriter::retryInterval - 1);
    EXPECT_EQ(fake->openCount(), opensWhilePaused) << "not before the minute is up";
    // Completes the interval: exactly one more open, which fails again and arms the timer for
    // another round.
    advance(1);
    EXPECT_EQ(fake->openCount(), opensWhilePaused + 1);
    EXPECT_EQ(writer.problem(), HistoryProblem::inUse);
    EXPECT_TRUE(writer.isRetrying());

    fake->failWith(std::nullopt);
    advance(HistoryWriter::retryInterval);
    EXPECT_EQ(writer.problem(), std::nullopt);
    EXPECT_FALSE(writer.isRetrying());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(fake->minuteCount(), 2u) << "both minutes held while paused are written";
    // The failed retry in between adds no line; only the change into and out of the pause is
    // logged.
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "history paused: the file is in use (fake in use); trying again "
                              "every minute",
                              "history resumed",
                          }));
}

TEST_F(HistoryWriterRetryTest, GoodMinutesAfterGoodAnswersTellTheMainThreadNothing) {
    int written = 0;
    QObject::connect(&writer, &HistoryWriter::written, [&] { ++written; });
    writer.write(minuteAt(today), {}, 7, today);
    writer.write(minuteAt(today.adding(60)), {}, 7, today.adding(60));
    settle();
    EXPECT_EQ(written, 0);
    // Shows that the silence above is not for want of writes: both minutes were stored without a
    // signal.
    EXPECT_EQ(fake->minuteCount(), 2u);

    fake->failWith(HistoryProblem::inUse);
    writer.write(minuteAt(today.adding(120)), {}, 7, today.adding(120));
    settle();
    EXPECT_EQ(writer.problem(), HistoryProblem::inUse) << "a problem is told at once";
    fake->failWith(std::nullopt);
    writer.retryNow();
    settle();
    writer.write(minuteAt(today.adding(180)), {}, 7, today.adding(180));
    settle();
    EXPECT_EQ(writer.problem(), std::nullopt);
    EXPECT_EQ(written, 2) << "the failed minute and the resumption; not the good one after";
}

TEST_F(HistoryWriterRetryTest, AskingTriesAtOnceAndEachFaultIsToldByName) {
    int changes = 0;
    QObject::connect(&writer, &HistoryWriter::problemChanged, [&] { ++changes; });
    // The writer has no problem yet, so asking does nothing and the store is not even opened.
    writer.retryNow();
    settle();
    EXPECT_EQ(fake->openCount(), 0) << "nothing to retry while history is kept";

    for (const HistoryProblem fault :
         {HistoryProblem::full, HistoryProblem::unwritable, HistoryProblem::inUse}) {
        fake->failWith(fault);
        writer.retryNow();  // a fault the writer has not seen yet: nothing to retry
        writer.write(minuteAt(today), {}, 7, today);
        settle();
        EXPECT_EQ(writer.problem(), fault);
        // A position of 0 means the line begins with this text; what follows it is left open.
        EXPECT_EQ(log->lines.back().message.find("history paused: " + std::string(describe(fault))),
                  0u);
        fake->failWith(std::nullopt);
        writer.retryNow();
        settle();
        EXPECT_EQ(writer.problem(), std::nullopt) << "resumed without waiting for the timer";
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
    // Three faults, each with one change into the problem and one out of it: 3 x 2 = 6.
    EXPECT_EQ(changes, 6);
    // Each round's minute failed at first and was written by retryNow(), one per fault.
    EXPECT_EQ(fake->minuteCount(), 3u);
}

// A real second connection holds the file's lock for minutes; the minutes handed over meanwhile
// are written once it lets go, on the next retry.
TEST_F(HistoryWriterTest, AFileLockedByAnotherProgramComesBackWithEveryMinute) {
    HistoryWriter writer(
        [path = file] {
            return std::make_unique<HistoryStore>(path, HistoryStore::defaultMaxBytes, 0);
        },
        clock, clock, Logger(nullptr, "history"));
    writer.write(minuteAt(today), {barkAt(today)}, 7, today);
    // The first minute has to be in the file before the lock is taken, or the count of one below
    // would not hold.
    writer.waitForWrites();
    {
        SqliteDatabase other(file, false);
        // execute() yields something false when the statement went through, hence ASSERT_FALSE for
        // success.
        ASSERT_FALSE(other.execute("BEGIN EXCLUSIVE"));
        for (int index = 1; index <= 3; ++index) {
            const Date start = today.adding(60.0 * index);
            writer.write(minuteAt(start), {barkAt(start)}, 7, start);
            // Lets a retry come due in each round while the lock is still held, so repeated
            // failures must not lose the minutes already waiting.
            clock.advance(HistoryWriter::retryInterval);
            writer.waitForWrites();
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(writer.problem(), HistoryProblem::inUse);
        // Reading still works during the lock, and shows that none of the three later minutes has
        // been stored yet.
        EXPECT_EQ(minutesStored(), 1u);
        ASSERT_FALSE(other.execute("COMMIT"));
    }
    clock.advance(HistoryWriter::retryInterval);
    writer.waitForWrites();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(writer.problem(), std::nullopt);
    // The minute stored before the lock plus the three held during it: 1 + 3 = 4, and likewise for
    // the events.
    EXPECT_EQ(minutesStored(), 4u);
    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    EXPECT_EQ(reader.events(today.adding(-day), today.adding(day)).size(), 4u);
}

}  // namespace
}  // namespace yipp
