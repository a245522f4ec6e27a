#include "app/desktop/watchers/desktop_theme_watcher.hpp"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

void replaceFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);  // as desktops write their settings: a new file in the old one's place
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
}

// Plasma switching from Breeze to Breeze Dark rewrites kdeglobals; the watcher tells at once,
// and again on the way back.
TEST(DesktopThemeWatcher, ARewrittenColourSchemeIsToldLive) {
    QTemporaryDir home;
    const DesktopThemeFiles files{home.path() + "/config", {home.path() + "/data"}, "KDE"};
    replaceFile(files.kdeglobals(), "[Colors:Window]\nForegroundNormal=35,38,41\n");
    testing::PrivateBus bus;
    DesktopThemeWatcher watcher(files, bus.connect(QStringLiteral("app")));
    EXPECT_EQ(watcher.theme().panelForeground, QColor(35, 38, 41));
    int changes = 0;
    QObject::connect(&watcher, &DesktopThemeWatcher::changed, [&] { ++changes; });

    replaceFile(files.kdeglobals(), "[Colors:Window]\nForegroundNormal=252,252,252\n");
    ASSERT_TRUE(testing::spinUntil([&] { return changes >= 1; }));
    EXPECT_EQ(watcher.theme().panelForeground, QColor(252, 252, 252));
    replaceFile(files.kdeglobals(), "[Colors:Window]\nForegroundNormal=35,38,41\n");
    ASSERT_TRUE(testing::spinUntil([&] { return changes >= 2; }));
    EXPECT_EQ(watcher.theme().panelForeground, QColor(35, 38, 41));
}

// The settings portal's signal for "color-scheme".
TEST(DesktopThemeWatcher, ThePortalsColourSchemeIsToldLive) {
    QTemporaryDir home;
    const DesktopThemeFiles files{home.path() + "/config", {home.path() + "/data"}, "XFCE"};
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection portal = bus.connect(QStringLiteral("portal"));
    ASSERT_TRUE(portal.registerService("org.freedesktop.portal.Desktop"));
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    DesktopThemeWatcher watcher(files, app);
    // A round trip on the app's connection: the bus has its match rule before any signal.
    app.interface()->registeredServiceNames();
    EXPECT_EQ(watcher.theme().darkPanel, std::nullopt);
    int changes = 0;
    QObject::connect(&watcher, &DesktopThemeWatcher::changed, [&] { ++changes; });

    for (const uint32_t scheme : {1u, 2u}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        ASSERT_TRUE(portal.send(signal));
        ASSERT_TRUE(testing::spinUntil([&] { return watcher.theme().darkPanel == (scheme == 1); }));
    }
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace yipp
