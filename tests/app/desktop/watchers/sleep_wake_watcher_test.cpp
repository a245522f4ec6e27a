/*
 * Plays logind on a private bus and checks that the one PrepareForSleep signal becomes two: its
 * argument decides between willSleep and didWake. Without a bus the watcher reports that it is not
 * listening.
 */
#include "app/desktop/watchers/sleep_wake_watcher.hpp"

#include <gtest/gtest.h>

#include <QDBusMessage>

#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

TEST(SleepWakeWatcher, FollowsLogindsPrepareForSleep) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection logind = bus.connect(QStringLiteral("fake-logind"));
    // Claimed before the watcher is built, so the signals below come from the owner of logind's
    // name.
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    SleepWakeWatcher watcher(bus.connect(QStringLiteral("sleep-watcher")));
    ASSERT_TRUE(watcher.isListening());
    std::vector<std::string> events;
    QObject::connect(&watcher, &SleepWakeWatcher::willSleep, [&] { events.push_back("sleep"); });
    QObject::connect(&watcher, &SleepWakeWatcher::didWake, [&] { events.push_back("wake"); });

    // logind sends true before the machine goes to sleep and false after it has woken.
    for (bool sleeping : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        logind.send(signal);
    }
    // Waits for the count alone, so that a wrong order fails in the comparison below with both
    // events shown.
    ASSERT_TRUE(testing::spinUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"sleep", "wake"}));
}

TEST(SleepWakeWatcher, StaysQuietWithoutABus) {
    SleepWakeWatcher watcher(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(watcher.isListening());
}

}  // namespace
}  // namespace yipp
