/*
 * Checks how SystemKills lists, announces and logs processes the system stopped to free memory.
 * Kills come in three ways: kernel reports in a sample, units ended by oomd, and kills earlyoom
 * announces by PID and name. The last two are matched against the apps last shown to find a name
 * and a memory figure, and one that matches nothing is still reported as "something". Echo windows
 * keep the same kill, heard of twice, from being listed twice.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/platform/linux/cgroup_app_id.hpp"
#include "tests/app/coordination/coordinator_rig.hpp"

namespace yipp {
namespace {

using testing::CoordinatorRig;

KillReport firefoxKilled() {
    KillReport report;
    report.entity = EntityKey::app("org.mozilla.firefox");
    report.displayName = "Firefox";
    report.memoryBytes = 2'040'109'466;  // 1.9 GiB
    report.unit = "/app.slice/app-firefox.scope";
    return report;
}

TEST(SystemKillsTest, AKillIsListedNoticedAndAnnouncedOnce) {
    CoordinatorRig rig;
    QStringList announced;
    QObject::connect(rig.kills, &SystemKills::systemStopped,
                     [&](const QString& notice) { announced << notice; });
    rig.start();
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_TRUE(rig.kills->recentlyStopped().empty());

    // The sampler is a fake, so the kill is noticed only when the next tick reads this snapshot.
    rig.sampler->snapshot.kills = {firefoxKilled()};
    rig.clock.advance(5);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced[0].startsWith(QStringLiteral("The system stopped Firefox at ")));
    // The figure is divided by 1024 cubed: 2,040,109,466 bytes give 1.9, where decimal units would
    // give 2.0.
    EXPECT_TRUE(announced[0].endsWith(QStringLiteral(" to free memory (1.9 GB)")));
    ASSERT_EQ(rig.kills->recentlyStopped().size(), 1u);
    EXPECT_EQ(rig.kills->recentlyStopped()[0].report, firefoxKilled());
    EXPECT_EQ(rig.kills->recentlyStopped()[0].at, rig.clock.now());
    ASSERT_TRUE(rig.kills->stoppedNotice());
    ASSERT_FALSE(rig.log->lines.empty());
    EXPECT_EQ(rig.log->lines.back().message,
              "system stopped app(bundleID: \"org.mozilla.firefox\") cause=kernel count=1 "
              "memory=2040109466 unit=/app.slice/app-firefox.scope");

    // The fake sampler returns the same snapshot at each tick, so the kill is removed before time
    // moves on.
    rig.sampler->snapshot.kills.clear();
    rig.clock.advance(5);
    EXPECT_EQ(announced.size(), 1) << "a kill is announced once";
    EXPECT_EQ(rig.kills->recentlyStopped().size(), 1u);

    int changes = 0;
    QObject::connect(rig.kills, &SystemKills::changed, [&] { ++changes; });
    // Dismissing takes away only the notice; the kill stays in the list. A second dismissal has
    // nothing to remove and must not signal a change.
    rig.kills->dismissStoppedNotice();
    EXPECT_FALSE(rig.kills->stoppedNotice());
    EXPECT_EQ(rig.kills->recentlyStopped().size(), 1u);
    EXPECT_EQ(changes, 1) << "the popover redraws without the notice";
    rig.kills->dismissStoppedNotice();
    EXPECT_EQ(changes, 1);
}

TEST(SystemKillsTest, AKillWithNoNameIsStillAnnounced) {
    CoordinatorRig rig;
    QStringList announced;
    QObject::connect(rig.kills, &SystemKills::systemStopped,
                     [&](const QString& notice) { announced << notice; });
    // An empty report has no entity, name or unit, so the text falls back to "something" and the
    // log line leaves the unit out.
    rig.sampler->snapshot.kills = {KillReport{}};
    rig.start();
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced[0].startsWith(QStringLiteral("The system stopped something at ")));
    EXPECT_EQ(rig.log->lines.back().message,
              "system stopped something cause=kernel count=1 "
              "memory=0");
}

TEST(SystemKillsTest, AUnitStoppedByOomdIsNamedByTheAppThatRanInIt) {
    CoordinatorRig rig;
    Entity firefox = testing::app("org.mozilla.firefox", 1, 2'040'109'466);
    firefox.displayName = "Firefox";
    // The process's app ID is what the ID taken from the unit name is compared with.
    firefox.members[0].process.appID = "org.mozilla.firefox";
    // Firefox is placed second, so simply taking the first app listed would give the wrong name.
    rig.show({testing::app("gimp", 1), firefox});
    QStringList announced;
    QObject::connect(rig.kills, &SystemKills::systemStopped,
                     [&](const QString& notice) { announced << notice; });
    rig.start();

    // Reported directly and not through a sample, so it is listed without a tick, with the name
    // and memory Firefox had when last seen.
    rig.kills->noteUnitKill("app-gnome-org.mozilla.firefox-4242.scope",
                            linux_apps::appIDFromUnit("app-gnome-org.mozilla.firefox-4242.scope"));
    ASSERT_EQ(rig.kills->recentlyStopped().size(), 1u);
    const KillReport& report = rig.kills->recentlyStopped()[0].report;
    EXPECT_EQ(report.cause, KillCause::oomd);
    EXPECT_EQ(report.entity, EntityKey::app("org.mozilla.firefox"));
    EXPECT_EQ(report.memoryBytes, 2'040'109'466u);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced[0].startsWith(QStringLiteral("The system stopped Firefox at ")));

    rig.kills->noteUnitKill("build.service", linux_apps::appIDFromUnit("build.service"));
    ASSERT_EQ(rig.kills->recentlyStopped().size(), 2u);
    EXPECT_FALSE(rig.kills->recentlyStopped()[0].report.isNamed())
        << "a unit no app ran in names nothing";
}

TEST(SystemKillsTest, AUnitEndingForAKernelKillAlreadyCountedIsNotReportedTwice) {
    CoordinatorRig rig;
    KillReport kernel = firefoxKilled();
    // The kernel report carries the full cgroup path while the unit kill names only its last part,
    // app-firefox-7.scope. The two have to be recognised as one kill.
    kernel.unit = "/user.slice/user-0.slice/user@0.service/app.slice/app-firefox-7.scope";
    rig.sampler->snapshot.kills = {kernel};
    rig.start();
    ASSERT_EQ(rig.kills->recentlyStopped().size(), 1u);

    rig.kills->noteUnitKill("app-firefox-7.scope",
                            linux_apps::appIDFromUnit("app-firefox-7.scope"));
    EXPECT_EQ(rig.kills->recentlyStopped().size(), 1u);
    rig.sampler->snapshot.kills.clear();
    // Goes past the window in which a unit's end counts as an echo of a known kill, so the same
    // unit name now stands for a new one.
    rig.clock.advance(SystemKills::unitKillEchoWindow + 5);
    rig.kills->noteUnitKill("app-firefox-7.scope",
                            linux_apps::appIDFromUnit("app-firefox-7.scope"));
    EXPECT_EQ(rig.kills->recentlyStopped().size(), 2u) << "a later end is a new kill";
}

TEST(SystemKillsTest, AKillEarlyoomAnnouncedIsNamedOnlyWhenPidAndNameAgree) {
    // Firefox's main process (pid 100, named after its executable) and a content process.
    Entity firefox = testing::appWithMembers("org.mozilla.firefox", {2, 1}, 2'040'109'466);
    firefox.displayName = "Firefox";
    // The process's short name differs from its executable, so the first case can match only by
    // the last part of this path.
    firefox.members[0].process.path = "/usr/lib/firefox-esr/firefox-esr";
    // Linux cuts a process's short name to 15 characters, which is why this ends in "Co". The full
    // name in the last case therefore does not match.
    firefox.members[1].process.name = "Isolated Web Co";
    // Differs from the main process's figure, so the helper's case shows that its own memory is
    // reported.
    firefox.members[1].process.memoryBytes = 524'288'000;
    const struct {
        const char* name;
        AnnouncedKill kill;
        bool named;
        uint64_t memoryBytes;
    } cases[] = {
        {"the main process by its executable", {100, "firefox-esr"}, true, 2'040'109'466},
        {"a helper by its short name", {101, "Isolated Web Co"}, true, 524'288'000},
        {"a pid that is not the user's", {4242, "firefox-esr"}, false, 0},
        {"a pid of ours under another name", {100, "cc1"}, false, 0},
        {"a longer name than the short one", {101, "Isolated Web Content"}, false, 0},
    };
    for (const auto& c : cases) {
        // A new rig for each case, because PIDs 100 and 101 recur and an earlier kill could make a
        // later one look like an echo.
        CoordinatorRig rig;
        rig.show({testing::app("gimp", 1), firefox});
        QStringList announced;
        QObject::connect(rig.kills, &SystemKills::systemStopped,
                         [&](const QString& notice) { announced << notice; });
        rig.start();

        rig.kills->noteAnnouncedKill(c.kill);
        ASSERT_EQ(rig.kills->recentlyStopped().size(), 1u) << c.name;
        const KillReport& report = rig.kills->recentlyStopped()[0].report;
        EXPECT_EQ(report.cause, KillCause::earlyoom) << c.name;
        EXPECT_EQ(report.isNamed(), c.named) << c.name;
        EXPECT_EQ(report.memoryBytes, c.memoryBytes) << c.name;
        ASSERT_EQ(announced.size(), 1) << c.name;
        EXPECT_TRUE(
            announced[0].startsWith(c.named ? QStringLiteral("The system stopped Firefox at ")
                                            : QStringLiteral("The system stopped something at ")))
            << c.name;
    }
}

TEST(SystemKillsTest, AKillAnnouncedTwiceIsListedOnce) {
    CoordinatorRig rig;
    rig.show({testing::app("gimp", 1)});
    rig.start();
    rig.kills->noteAnnouncedKill({100, "proc"});
    // Same PID inside the echo window, so it is dropped.
    rig.kills->noteAnnouncedKill({100, "proc"});
    EXPECT_EQ(rig.kills->recentlyStopped().size(), 1u);
    EXPECT_EQ(rig.log->lines.back().message,
              "system stopped app(bundleID: \"gimp\") cause=earlyoom count=1 memory=0");
    // The app shown has only PID 100, so this kill gets no name, yet it is listed because its PID
    // differs.
    rig.kills->noteAnnouncedKill({101, "proc"});
    EXPECT_EQ(rig.kills->recentlyStopped().size(), 2u) << "another process is another kill";
    // Once the window has passed, PID 100 may belong to a different process, so it counts again: 2
    // + 1 = 3.
    rig.clock.advance(SystemKills::announcedKillEchoWindow + 5);
    rig.kills->noteAnnouncedKill({100, "proc"});
    EXPECT_EQ(rig.kills->recentlyStopped().size(), 3u) << "a pid used again later";
}

}  // namespace
}  // namespace yipp
