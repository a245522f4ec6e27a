/*
 * Checks what the coordinator hands to the history: summaries of minutes, and events such as
 * barks, user actions and kills. The rig collects every write as a pair of an optional minute and
 * a batch of events. Tests advance the clock to complete minutes, or flush to get waiting events
 * written, and then read the collected writes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/coordination/coordinator_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::CoordinatorRig;

class CoordinatorHistory : public ::testing::Test {
protected:
    CoordinatorRig rig;
    // Kept as a member so that tests can pass it to commands and compare its key with what was
    // recorded.
    Entity hog = appWithMembers("hog", {150, 20}, 6'000'000'000ULL);

    void SetUp() override {
        rig.settings->setLimitsSetting(testing::quickLimits());
        rig.show({hog, app("calm", 1)});
        rig.start();
    }

    // Joins the batches in the order they were written, since events may be spread over several
    // writes.
    std::vector<HistoryEvent> events() const {
        std::vector<HistoryEvent> all;
        for (const auto& [minute, batch] : rig.historyWrites) {
            all.insert(all.end(), batch.begin(), batch.end());
        }
        return all;
    }

    // Leaves out times and names, so that a whole sequence can be compared at once.
    std::vector<std::pair<HistoryEventKind, std::string>> kindsAndDetails() const {
        std::vector<std::pair<HistoryEventKind, std::string>> seen;
        for (const HistoryEvent& event : events()) seen.emplace_back(event.kind, event.detail);
        return seen;
    }
};

TEST_F(CoordinatorHistory, TicksBecomeMinutesWithTheHeaviestFirst) {
    // Two default history minutes of 60 seconds, enough for at least one to be completed and
    // written.
    rig.clock.advance(120);
    ASSERT_GE(rig.historyWrites.size(), 1u);
    const auto& [minute, batch] = rig.historyWrites.front();
    ASSERT_TRUE(minute);
    ASSERT_FALSE(minute->usage.empty());
    EXPECT_EQ(minute->usage.front().key, EntityKey::app("hog"));
    EXPECT_EQ(minute->usage.front().peakMemoryBytes, 6'000'000'000ULL);
    EXPECT_TRUE(minute->strain.cpu);
}

// A writer while the machine waits on its disk: its disk, the machine's and the I/O strain
// reach the minute.
TEST_F(CoordinatorHistory, TicksKeepTheDiskAndItsStrain) {
    Entity writer = app("writer", 2);
    writer.diskBytesPerSecond = 90e6;
    // Starts from a calm machine, so that the strain comes from the disk figures set below.
    MachineState waiting = MachineState::calm(2, 8ULL << 30);
    waiting.ioSomeAvg10 = 60;
    waiting.diskBytesPerSecond = 95e6;
    rig.show({writer, app("calm", 1)}, waiting);
    rig.clock.advance(120);
    ASSERT_GE(rig.historyWrites.size(), 1u);
    // Reads the last write and not the first, because SetUp already started the rig with the hog
    // and an early minute may include that scene.
    const auto& minute = rig.historyWrites.back().first;
    ASSERT_TRUE(minute);
    EXPECT_TRUE(minute->strain.disk);
    // The machine's 95e6 differs from the writer's 90e6, so mixing up the two would fail here. The
    // writer's rate is constant, which makes its mean and peak equal.
    EXPECT_DOUBLE_EQ(minute->diskBytesPerSecond, 95e6);
    const auto written = std::find_if(
        minute->usage.begin(), minute->usage.end(),
        [](const HistoryUsage& usage) { return usage.key == EntityKey::app("writer"); });
    ASSERT_NE(written, minute->usage.end());
    EXPECT_DOUBLE_EQ(written->meanDiskBytesPerSecond, 90e6);
    EXPECT_DOUBLE_EQ(written->peakDiskBytesPerSecond, 90e6);
}

TEST_F(CoordinatorHistory, BarksAndTheUsersActionsGoOnTheTimeLine) {
    rig.clock.advance(15);  // the breach completes: the dog barks
    rig.commands->snooze(hog.key, SnoozeDuration::oneHour);
    rig.commands->alwaysIgnore(EntityKey::app("calm"));
    rig.commands->quit(hog, true);
    rig.coordinator->willSleep();
    rig.coordinator->didWake();
    // Has the waiting events written without a full minute going by.
    rig.history->flush();

    const std::vector<std::pair<HistoryEventKind, std::string>> expected{
        {HistoryEventKind::bark, "strain"},   {HistoryEventKind::snooze, "oneHour"},
        {HistoryEventKind::ignore, "always"}, {HistoryEventKind::kill, ""},
        {HistoryEventKind::sleep, ""},        {HistoryEventKind::wake, ""},
    };
    EXPECT_EQ(kindsAndDetails(), expected);
    // Taken as a copy, because events() returns a temporary vector and a reference into it would
    // dangle.
    const HistoryEvent bark = events().front();
    EXPECT_EQ(bark.entity, hog.key);
    EXPECT_EQ(bark.displayName, "hog");
    EXPECT_EQ(bark.resource, Resource::cpu);
}

// A kill reported for a unit, without any sample showing it, is recorded with systemd-oomd as its
// cause.
TEST_F(CoordinatorHistory, TheSystemsKillsAreNamedWithTheirCause) {
    rig.kills->noteUnitKill("app-hog.scope", std::nullopt);
    rig.history->flush();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events().front().kind, HistoryEventKind::systemKill);
    EXPECT_EQ(events().front().detail, "systemd-oomd");
}

}  // namespace
}  // namespace yipp
