/*
 * Runs the motion preference against a fake settings portal on a private bus, and also with no
 * portal or no bus. The portal's answers are used where it has them; a key it lacks is asked of a
 * fallback function, one for GNOME's switch and one for KDE's factor. Replies and signals come in
 * through the event loop, so the tests spin until a condition holds before they check the details.
 */
#include "app/desktop/watchers/desktop_motion_preference.hpp"

#include <gtest/gtest.h>

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as xdg-desktop-portal answers Read: the value in a variant in a variant,
// and an error for a key it does not know.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QMap<QString, QVariant> values;  // "group key" -> value

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        const auto found = values.find(group + QLatin1Char(' ') + key);
        if (found == values.end()) {
            // Once an error reply is sent, QtDBus sends no normal reply, so the empty value
            // returned below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        // The return type supplies the outer variant and the QDBusVariant inside it the inner one,
        // so a reader has to unwrap twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }
};

// The bus comes first because portalSide connects to it while the members are being initialised. A
// test that never calls publish() has a running bus without a portal.
struct PortalRig {
    testing::PrivateBus bus;
    QDBusConnection portalSide = bus.connect(QStringLiteral("fake-portal"));
    FakePortal portal;

    // The object is registered before the name, so whoever sees the name appear can already call
    // Read.
    bool publish() {
        return portalSide.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots) &&
               portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // The signal carries its value in a single variant, one layer less than the reply to Read.
    void change(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface,
                                                         QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        portalSide.send(signal);
    }
};

// Both functions answer that nothing is known and add to the same counter. The counter may be
// null; otherwise it must outlive the preference that holds these functions.
DesktopMotionPreference::Fallbacks noFallbacks(int* asked = nullptr) {
    return {[asked]() -> std::optional<bool> {
                if (asked) ++*asked;
                return std::nullopt;
            },
            [asked]() -> std::optional<double> {
                if (asked) ++*asked;
                return std::nullopt;
            }};
}

TEST(DesktopMotionPreference, FollowsGnomesAnimationsSwitchThroughThePortal) {
    PortalRig rig;
    ASSERT_TRUE(rig.bus.isRunning());
    // Stored before publish(), so the first Read already finds it. False means animations are off,
    // which makes the motion reduced.
    rig.portal.values[QStringLiteral("org.gnome.desktop.interface enable-animations")] = false;
    ASSERT_TRUE(rig.publish());

    int fallbacksAsked = 0;
    DesktopMotionPreference motion(rig.bus.connect(QStringLiteral("dog")),
                                   noFallbacks(&fallbacksAsked));
    int changes = 0;
    QObject::connect(&motion, &MotionPreference::changed, [&] { ++changes; });
    ASSERT_TRUE(testing::spinUntil([&] { return motion.isReduced(); }));
    EXPECT_EQ(motion.settings().gnomeEnableAnimations, false);
    EXPECT_TRUE(testing::spinUntil([&] { return fallbacksAsked == 1; }))
        << "only KDE's key, which this portal lacks, is read from the desktop itself";

    rig.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
               true);
    ASSERT_TRUE(testing::spinUntil([&] { return !motion.isReduced(); }));
    // Another key of the same group, which must change nothing. It is sent before the KDE signal
    // on the same connection, so it has been heard by the time the count is checked.
    rig.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("cursor-size"), 48);
    // GNOME's switch is on by now, so KDE's factor of 0 alone has to bring the motion back to
    // reduced.
    rig.change(QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"),
               QStringLiteral("0"));
    ASSERT_TRUE(testing::spinUntil([&] { return motion.isReduced(); }));
    EXPECT_EQ(changes, 3) << "reduced, animated, reduced: one signal per change";
    EXPECT_EQ(motion.settings().kdeAnimationDurationFactor, 0.0) << "KDE's portal sends text";
}

TEST(DesktopMotionPreference, WithoutAPortalTheDesktopItselfIsAsked) {
    // GNOME's answer allows animations and KDE's factor of 0 does not, so a reduced result shows
    // that the second function was asked too.
    const DesktopMotionPreference::Fallbacks kdeInstant = {[] { return std::optional<bool>(true); },
                                                           [] { return std::optional<double>(0); }};

    PortalRig rig;
    ASSERT_TRUE(rig.bus.isRunning());
    // The rig is not published, so nobody owns the portal's name and the fallbacks have to answer.
    // That takes a turn of the event loop, unlike the case without a connection below, where the
    // result is there once the constructor returns.
    DesktopMotionPreference onBus(rig.bus.connect(QStringLiteral("dog")), kdeInstant);
    EXPECT_TRUE(testing::spinUntil([&] { return onBus.isReduced(); }));
    EXPECT_EQ(onBus.settings(), (MotionSettings{true, 0.0}));

    DesktopMotionPreference withoutBus(QDBusConnection(QStringLiteral("no-such-connection")),
                                       kdeInstant);
    EXPECT_TRUE(withoutBus.isReduced());
    // When neither the portal nor the desktop says anything, motion is not reduced.
    DesktopMotionPreference nothingSaid(QDBusConnection(QStringLiteral("no-such-connection")),
                                        noFallbacks());
    EXPECT_FALSE(nothingSaid.isReduced());
}

// A portal the bus could start but that is not running is not started for us: the desktop
// itself answers instead.
TEST(DesktopMotionPreference, StartsNoPortal) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString mark = folder.filePath(QStringLiteral("started"));
    // Written before the bus is created on this folder. The mark file would appear if the service
    // were started.
    ASSERT_TRUE(testing::writeMarkingService(
        folder.path(), QStringLiteral("org.freedesktop.portal.Desktop"), mark));
    testing::PrivateBus bus(folder.path());
    ASSERT_TRUE(bus.isRunning());
    // GNOME's fallback says animations are off, so the wait for isReduced() ends only when the
    // fallbacks have answered; the mark is looked for after that.
    DesktopMotionPreference motion(
        bus.connect(QStringLiteral("dog")),
        {[] { return std::optional<bool>(false); }, [] { return std::optional<double>(1); }});
    ASSERT_TRUE(testing::spinUntil([&] { return motion.isReduced(); }));
    EXPECT_FALSE(QFile::exists(mark)) << "the bus was asked to start the portal";
}

}  // namespace
}  // namespace yipp

#include "desktop_motion_preference_test.moc"
