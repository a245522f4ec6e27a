/*
 * Checks that history handed to the writer reaches its file, that old entries are pruned, and that
 * failures are reported. Writing happens on another thread, so a test either blocks in
 * waitForWrites() or spins the event loop until a signal arrives. What was stored is then read
 * through a separate HistoryStore on the same file.
 */
#include "app/coordination/history_writer.hpp"

#include <gtest/gtest.h>

#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

using testing::spinUntil;

// Falls on a whole minute: 28,333,334 × 60 s.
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
    testing::FixtureTree folder;
    std::filesystem::path file = folder.root() / "yippYippCPU" / "history.sqlite3";

    std::size_t minutesStored() const {
        HistoryStore reader(file);
        reader.openForReading();
        // The range goes back 100 days, so an old minute that escaped pruning would be counted.
        return reader.machineMinutes(today.adding(-100 * day), today.adding(day)).size();
    }
};

TEST_F(HistoryWriterTest, WritesOffTheGuiThreadAndPrunesWhatIsTooOld) {
    HistoryWriter writer(file);
    // The last argument is the present as the writer sees it. Ten days back, this minute is new
    // and is kept.
    writer.write(minuteAt(today.adding(-10 * day)), {barkAt(today.adding(-10 * day))}, 7,
                 today.adding(-10 * day));
    writer.waitForWrites();
    EXPECT_EQ(minutesStored(), 1u);

    // Seen from today the first minute is ten days old, past the 7 days kept, so this write
    // removes it.
    writer.write(minuteAt(today), {}, 7, today);
    // An event can come without a minute. It is the one event left, as the old bark is pruned too.
    writer.write(std::nullopt, {barkAt(today.adding(30))}, 7, today.adding(30));
    writer.waitForWrites();
    EXPECT_EQ(minutesStored(), 1u) << "the minute from ten days ago is gone";
    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    EXPECT_EQ(reader.events(today.adding(-100 * day), today.adding(day)).size(), 1u);
    EXPECT_EQ(writer.problem(), std::nullopt);
}

TEST_F(HistoryWriterTest, ClearingEmptiesTheFile) {
    HistoryWriter writer(file);
    writer.write(minuteAt(today), {barkAt(today)}, 7, today);
    bool cleared = false;
    QObject::connect(&writer, &HistoryWriter::cleared, [&](bool ok) { cleared = ok; });
    // Called without waiting for the write before it, so the clearing has to take its turn after
    // that write or the minute would remain.
    writer.clear();
    ASSERT_TRUE(spinUntil([&] { return cleared; }));
    EXPECT_EQ(minutesStored(), 0u);
}

TEST_F(HistoryWriterTest, AnUnwritablePlaceIsReportedAndNothingStops) {
    // Nothing can be created under /sys, not even by root.
    HistoryWriter writer(std::filesystem::path("/sys/yippYippCPU-history-test/history.sqlite3"));
    int heard = 0;
    QObject::connect(&writer, &HistoryWriter::problemChanged, [&] { ++heard; });
    writer.write(minuteAt(today), {}, 7, today);
    // write() does not return the failure. It shows up later, through the signal.
    ASSERT_TRUE(spinUntil([&] { return heard > 0; }));
    EXPECT_EQ(writer.problem(), HistoryProblem::unwritable);

    // Having no path at all is also reported as a problem, not passed over.
    HistoryWriter nowhere(std::nullopt);
    nowhere.write(minuteAt(today), {}, 7, today);
    ASSERT_TRUE(spinUntil([&] { return nowhere.problem().has_value(); }));
}

}  // namespace
}  // namespace yipp
