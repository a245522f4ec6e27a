/*
 * Checks a motion preference that wraps another one and is reduced while either the wrapped one
 * says so or a screen saver has reported itself active. A plain connection on a private bus plays
 * the screen saver. The list of announced values is compared as well as the current one, so a
 * repeated or missing signal would show.
 */
#include "app/desktop/watchers/screen_saver_motion.hpp"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QList>

#include "tests/fakes/fake_motion_preference.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

// The interface is a parameter because freedesktop and GNOME send the same signal under different
// names.
QDBusMessage activeChanged(const QString& interface, bool active) {
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/ScreenSaver"), interface,
                                                      QStringLiteral("ActiveChanged"));
    message << active;
    return message;
}

TEST(ScreenSaverMotion, TheDogHoldsStillWhileTheScreenSaverIsUp) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection desktopSession = bus.connect(QStringLiteral("screen-saver"));
    testing::FakeMotionPreference desktop;
    ScreenSaverMotion motion(&desktop, bus.connect(QStringLiteral("motion")));
    QList<bool> told;
    QObject::connect(&motion, &MotionPreference::changed, [&](bool reduced) { told << reduced; });
    EXPECT_FALSE(motion.isReduced()) << "the screen counts as seen until told otherwise";

    const QString freedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString gnome = QStringLiteral("org.gnome.ScreenSaver");
    desktopSession.send(activeChanged(freedesktop, true));
    ASSERT_TRUE(testing::spinUntil([&] { return motion.screenSaverActive(); }));
    EXPECT_TRUE(motion.isReduced());
    // Raised under one interface and lowered under the other: both names feed a single state, and
    // the latest signal wins.
    desktopSession.send(activeChanged(gnome, false));
    ASSERT_TRUE(testing::spinUntil([&] { return !motion.screenSaverActive(); }));
    EXPECT_FALSE(motion.isReduced());
    EXPECT_EQ(told, (QList<bool>{true, false}));

    // The desktop's own wish holds the dog still whatever the screen saver does.
    desktop.set(true);
    // The wrapped preference is already reduced, so the screen saver's rise and fall leave the
    // result at true and must not be announced.
    desktopSession.send(activeChanged(gnome, true));
    ASSERT_TRUE(testing::spinUntil([&] { return motion.screenSaverActive(); }));
    desktopSession.send(activeChanged(freedesktop, false));
    ASSERT_TRUE(testing::spinUntil([&] { return !motion.screenSaverActive(); }));
    EXPECT_TRUE(motion.isReduced());
    // The screen saver is down, so this releases the motion. The list reads: true and false from
    // the screen saver, then true and false from the two calls of set().
    desktop.set(false);
    EXPECT_EQ(told, (QList<bool>{true, false, true, false})) << "each change told once";
}

TEST(ScreenSaverMotion, WithoutABusOnlyTheDesktopsWishCounts) {
    testing::FakeMotionPreference desktop;
    // Written straight into the field before the wrapper exists, so the wrapper has to take the
    // starting value from the object and cannot rely on a signal.
    desktop.reduced = true;
    ScreenSaverMotion motion(&desktop, QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_TRUE(motion.isReduced());
    // A null preference is allowed and counts as one that asks for nothing.
    ScreenSaverMotion alone(nullptr, QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_FALSE(alone.isReduced());
}

}  // namespace
}  // namespace yipp
