/*
 * Checks how units killed for lack of memory are told from the property changes that a systemd
 * user manager sends. A fake manager on a private bus counts the watcher's Subscribe call and then
 * sends changes for several units; another test gives the watcher a bus without a manager and
 * reads its log. The last one checks how unit names are taken from object paths.
 */
#include "app/desktop/watchers/unit_oom_watcher.hpp"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

// The systemd user manager, as far as the watcher talks to it: Subscribe, and its units'
// PropertiesChanged signals.
class FakeUserManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")

public:
    int subscribed = 0;

public slots:
    // systemd sends most of its unit signals only while some client is subscribed, so the call
    // matters even though this fake sends them regardless.
    void Subscribe() { ++subscribed; }
};

// The unit's name is passed already escaped for an object path. ExecMainStatus goes along so that
// Result has to be picked out from among other properties.
QDBusMessage unitChanged(const QString& escapedUnit, const QString& interface,
                         const QString& result) {
    return testing::propertiesChanged(
        QStringLiteral("/org/freedesktop/systemd1/unit/") + escapedUnit, interface,
        {{QStringLiteral("Result"), result}, {QStringLiteral("ExecMainStatus"), 9}});
}

TEST(UnitOomWatcher, ReportsAUnitThatSystemdOomdStoppedOnce) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeUserManager manager;
    const auto systemd = bus.serve(QStringLiteral("org.freedesktop.systemd1"),
                                   QStringLiteral("/org/freedesktop/systemd1"), &manager,
                                   QDBusConnection::ExportAllSlots);
    ASSERT_TRUE(systemd);

    // The null sink suits a test that looks only at the signals, not at the log.
    UnitOomWatcher watcher(Logger(nullptr, "kills"), bus.connect(QStringLiteral("unit-watcher")));
    QStringList killed;
    QObject::connect(&watcher, &UnitOomWatcher::unitKilled,
                     [&](const QString& unit) { killed << unit; });
    // The call shows that the watcher is up and talking to the manager; a signal sent before it
    // listens would be lost.
    ASSERT_TRUE(testing::spinUntil([&] { return manager.subscribed == 1; }));

    const QString service = QStringLiteral("org.freedesktop.systemd1.Service");
    const QString scope = QStringLiteral("org.freedesktop.systemd1.Scope");
    // A unit that ended well. It is sent first, so it has been heard by the end and its absence
    // from the list means something.
    systemd->send(
        unitChanged(QStringLiteral("app_2dgimp_2d7_2escope"), scope, QStringLiteral("success")));
    systemd->send(unitChanged(QStringLiteral("app_2dfirefox_2d42_2escope"), scope,
                              QStringLiteral("oom-kill")));
    // The manager repeats the unit's properties with its next change.
    systemd->send(unitChanged(QStringLiteral("app_2dfirefox_2d42_2escope"), scope,
                              QStringLiteral("oom-kill")));
    // Services report under another interface than scopes, and both have to be heard. This unit is
    // also the one the wait below looks for.
    systemd->send(
        unitChanged(QStringLiteral("build_2eservice"), service, QStringLiteral("oom-kill")));
    // Signals of one sender arrive in order: once the last is in, the repeat was heard too.
    ASSERT_TRUE(
        testing::spinUntil([&] { return killed.contains(QStringLiteral("build.service")); }));
    EXPECT_EQ(killed, (QStringList{QStringLiteral("app-firefox-42.scope"),
                                   QStringLiteral("build.service")}));
}

// A session bus that could start a user manager (here one that only leaves a mark) must not be
// asked to: without one, the watcher says so once and listens on.
TEST(UnitOomWatcher, StartsNoUserManagerAndSaysOnceThatThereIsNone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString mark = folder.filePath(QStringLiteral("started"));
    ASSERT_TRUE(testing::writeMarkingService(folder.path(),
                                             QStringLiteral("org.freedesktop.systemd1"), mark));
    testing::PrivateBus bus(folder.path());
    ASSERT_TRUE(bus.isRunning());

    // The test keeps its share of the sink to read the lines the logger writes.
    auto sink = std::make_shared<testing::RecordingLogSink>();
    UnitOomWatcher watcher(Logger(sink, "kills"), bus.connect(QStringLiteral("unit-watcher")));
    ASSERT_TRUE(testing::spinUntil([&] { return !sink->lines.empty(); }));
    ASSERT_EQ(sink->lines.size(), 1u);
    // The error is the bus's own answer about a name that nobody owns. It is quoted in the
    // message, so the wording here has to change together with the watcher's.
    EXPECT_EQ(sink->lines[0].message,
              "no systemd user manager on the session bus "
              "(org.freedesktop.DBus.Error.NameHasNoOwner); the units systemd-oomd stops go "
              "unseen");
    // Looked for only after the log line is there, when the watcher has already had its answer
    // from the bus.
    EXPECT_FALSE(QFile::exists(mark)) << "the bus was asked to start the user manager";
}

// An underscore and two hex digits stand for one character: _2d is a hyphen, _2e a dot and _5f the
// underscore itself. An incomplete escape, as in trailing_2, is left as it is, and a path that
// names no unit gives an empty string.
TEST(UnitOomWatcher, NamesUnitsByTheirObjectPaths) {
    const struct {
        const char* path;
        const char* unit;
    } cases[] = {
        {"/org/freedesktop/systemd1/unit/app_2dfirefox_2d42_2escope", "app-firefox-42.scope"},
        {"/org/freedesktop/systemd1/unit/dbus_2eservice", "dbus.service"},
        {"/org/freedesktop/systemd1/unit/odd_5fname_2eservice", "odd_name.service"},
        {"/org/freedesktop/systemd1/unit/trailing_2", "trailing_2"},
        {"/org/freedesktop/systemd1/unit/", ""},
        {"/org/freedesktop/systemd1", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitOomWatcher::unitName(QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.unit))
            << c.path;
    }
}

}  // namespace
}  // namespace yipp

#include "unit_oom_watcher_test.moc"
