/*
 * Checks that the power saver flag follows a fake daemon on a private bus. The first value is read
 * from the ActiveProfile property and later ones come from PropertiesChanged signals; with no
 * daemon or no bus the flag stays false.
 */
#include "app/desktop/watchers/power_profile_watcher.hpp"

#include <gtest/gtest.h>

#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

// Answers Properties.Get for ActiveProfile the way power-profiles-daemon does.
class FakeProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

public:
    // Starts as the profile that turns the flag on, because false is also what a watcher without
    // any answer reports.
    QString profile = QStringLiteral("power-saver");
    QString activeProfile() const { return profile; }
};

TEST(PowerProfileWatcher, ReadsAndFollowsTheActiveProfileOnTheOlderName) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeProfiles profiles;
    const auto daemon = bus.serve(QStringLiteral("net.hadess.PowerProfiles"),
                                  QStringLiteral("/net/hadess/PowerProfiles"), &profiles,
                                  QDBusConnection::ExportAllProperties);
    ASSERT_TRUE(daemon);

    PowerProfileWatcher watcher(bus.connect(QStringLiteral("ppd-watcher")));
    // The flag is a function that tells the current state at each call, so this one copy has to
    // turn true and later false.
    const auto flag = watcher.flag();
    ASSERT_TRUE(testing::spinUntil([&] { return flag(); }));

    // The fake's own property still says power-saver, so the flag can only fall through the value
    // the signal carries, not through a second read.
    daemon->send(testing::propertiesChanged(
        QStringLiteral("/net/hadess/PowerProfiles"), QStringLiteral("net.hadess.PowerProfiles"),
        {{QStringLiteral("ActiveProfile"), QStringLiteral("balanced")}}));
    EXPECT_TRUE(testing::spinUntil([&] { return !flag(); }));
}

TEST(PowerProfileWatcher, NoDaemonMeansNoPowerSaver) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    PowerProfileWatcher watcher(bus.connect(QStringLiteral("lonely-watcher")));
    // Asked before the event loop has run: until an answer comes, the power saver counts as off.
    EXPECT_FALSE(watcher.isPowerSaverActive());
    PowerProfileWatcher withoutBus(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(withoutBus.flag()());
}

}  // namespace
}  // namespace yipp

#include "power_profile_watcher_test.moc"
