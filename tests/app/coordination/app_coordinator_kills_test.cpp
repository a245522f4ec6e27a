/*
 * Checks that a kill found in a sample reaches the user once: as a signal with a sentence, as an
 * entry in the list of stopped apps, as a notice that can be dismissed and as a log line. The
 * tests put reports into the sampler's snapshot and let the coordinator take a sample.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "tests/app/coordination/coordinator_rig.hpp"

namespace yipp {
namespace {

using testing::CoordinatorRig;

// The size is 1.9 times 2^30 bytes, rounded. The notice shows it as 1.9 GB, whereas dividing by
// 10^9 would give 2.0. The cause is left at its default, which the log prints as kernel.
KillReport firefoxKilled() {
    KillReport report;
    report.entity = EntityKey::app("org.mozilla.firefox");
    report.displayName = "Firefox";
    report.memoryBytes = 2'040'109'466;  // 1.9 GiB
    report.unit = "/app.slice/app-firefox.scope";
    return report;
}

TEST(CoordinatorKills, AKillIsListedNoticedAndAnnouncedOnce) {
    CoordinatorRig rig;
    QStringList announced;
    int changes = 0;
    QObject::connect(rig.coordinator.get(), &AppCoordinator::systemStopped,
                     [&](const QString& notice) { announced << notice; });
    QObject::connect(rig.coordinator.get(), &AppCoordinator::stoppedChanged, [&] { ++changes; });
    // Both signals are connected first, so that anything sent during start would be counted.
    rig.coordinator->start();
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(changes, 0);

    rig.sampler->snapshot.kills = {firefoxKilled()};
    // One default poll interval, so that the next sample picks up the report.
    rig.clock.advance(5);
    ASSERT_EQ(announced.size(), 1);
    // Only the start and end are compared, as the time of day stands between them.
    EXPECT_TRUE(announced[0].startsWith(QStringLiteral("The system stopped Firefox at ")));
    EXPECT_TRUE(announced[0].endsWith(QStringLiteral(" to free memory (1.9 GB)")));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(rig.coordinator->recentlyStopped().size(), 1u);
    EXPECT_EQ(rig.coordinator->recentlyStopped()[0].report, firefoxKilled());
    EXPECT_EQ(rig.coordinator->recentlyStopped()[0].at, rig.clock.now());
    ASSERT_TRUE(rig.coordinator->stoppedNotice());
    ASSERT_FALSE(rig.log->lines.empty());
    EXPECT_EQ(rig.log->lines.back().message,
              "system stopped app(bundleID: \"org.mozilla.firefox\") cause=kernel count=1 "
              "memory=2040109466 unit=/app.slice/app-firefox.scope");

    // The snapshot stays as it was set, so the report has to be taken out to give a sample without
    // kills.
    rig.sampler->snapshot.kills.clear();
    rig.clock.advance(5);
    EXPECT_EQ(announced.size(), 1) << "a kill is announced once";
    EXPECT_EQ(changes, 1);

    // Dismissing removes the notice but keeps the list entry. It counts as one change, from 1 to
    // 2; a second call finds no notice and signals nothing.
    rig.coordinator->dismissStoppedNotice();
    EXPECT_FALSE(rig.coordinator->stoppedNotice());
    EXPECT_EQ(rig.coordinator->recentlyStopped().size(), 1u);
    EXPECT_EQ(changes, 2);
    rig.coordinator->dismissStoppedNotice();
    EXPECT_EQ(changes, 2);
}

TEST(CoordinatorKills, AKillWithNoNameIsStillAnnounced) {
    CoordinatorRig rig;
    QStringList announced;
    QObject::connect(rig.coordinator.get(), &AppCoordinator::systemStopped,
                     [&](const QString& notice) { announced << notice; });
    // An empty report has neither app nor name, so both texts say "something". It is set before
    // start, whose own first sample announces it without moving the clock.
    rig.sampler->snapshot.kills = {KillReport{}};
    rig.coordinator->start();
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced[0].startsWith(QStringLiteral("The system stopped something at ")));
    EXPECT_EQ(rig.log->lines.back().message,
              "system stopped something cause=kernel count=1 "
              "memory=0");
}

}  // namespace
}  // namespace yipp
