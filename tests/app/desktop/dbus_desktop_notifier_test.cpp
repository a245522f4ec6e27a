#include "app/desktop/dbus_desktop_notifier.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

// Notifications that cannot be shown are logged once, however many follow, and nothing else
// happens.
TEST(DbusDesktopNotifier, WithoutASessionBusLogsOnceAndCarriesOn) {
    auto sink = std::make_shared<testing::RecordingLogSink>();
    // A connection made from a name that was never connected is a disconnected one, so every send
    // fails here.
    DbusDesktopNotifier notifier(Logger(sink, "notifications"),
                                 QDBusConnection(QStringLiteral("yipp-no-bus")));
    int actions = 0;
    QObject::connect(&notifier, &DesktopNotifier::actionInvoked, [&] { ++actions; });
    for (int sent = 0; sent < 3; ++sent) {
        notifier.notify({.tag = "tray", .title = "title", .body = "body", .actions = {}});
        // A failure may be reported through the event loop, so a few turns after each send give a
        // second log line the chance to show up.
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    }
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines[0].level, LogLevel::error);
    EXPECT_EQ(sink->lines[0].category, "notifications");
    EXPECT_TRUE(sink->lines[0].message.starts_with("no desktop notification could be shown"));
    EXPECT_EQ(actions, 0);
}

TEST(DbusDesktopNotifier, NamesAreSentAsText) {
    // The override U+202E is dropped, while the line break and the bell each become U+FFFD. For
    // markup every & is escaped as well, so &amp;amp-ent goes out as &amp;amp;amp-ent and reads
    // back as the name itself.
    const QString name = QStringLiteral("<b>BOLD<u>under &amp;amp-ent \u202Eevil\nline\u0007");
    const struct {
        const char* name;
        bool markup;
        QString body;
    } cases[] = {
        {"a server that reads markup", true,
         QStringLiteral("&lt;b&gt;BOLD&lt;u&gt;under &amp;amp;amp-ent evil\uFFFDline\uFFFD")},
        {"a server that shows text as it is", false,
         QStringLiteral("<b>BOLD<u>under &amp;amp-ent evil\uFFFDline\uFFFD")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DbusDesktopNotifier::bodyFor(name, c.markup), c.body) << c.name;
    }
    // Titles have no markup flag: only the line break is replaced and the override dropped.
    EXPECT_EQ(DbusDesktopNotifier::titleFor(QStringLiteral("barking at a\nb\u202E")),
              QStringLiteral("barking at a\uFFFDb"))
        << "one line, in its own order";
}

// A stand-in server that tells its capabilities and keeps the bodies it is sent.
class StandInServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit StandInServer(QStringList capabilities) : capabilities_(std::move(capabilities)) {}
    QStringList bodies;

public slots:
    QStringList GetCapabilities() { return capabilities_; }
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        bodies << body;
        // The id is the count so far, so the first is 1 and none is 0.
        return static_cast<uint>(bodies.size());
    }

private:
    QStringList capabilities_;
};

TEST(DbusDesktopNotifier, EscapesBodiesOnlyForAServerThatAnnouncesMarkup) {
    for (const bool markup : {true, false}) {
        SCOPED_TRACE(markup ? "body-markup" : "plain");
        testing::PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        // Both rounds announce these two, so body-markup is the only difference between them.
        QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
        if (markup) capabilities << QStringLiteral("body-markup");
        StandInServer server(capabilities);
        ASSERT_TRUE(bus.serve(QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"), &server,
                              QDBusConnection::ExportAllSlots));
        DbusDesktopNotifier notifier(Logger(nullptr, "notifications"),
                                     bus.connect(QStringLiteral("dog")));
        // Sent before the server told what it reads: they wait for its answer.
        notifier.notify({.tag = "a", .title = "t", .body = "a <b> & c", .actions = {}});
        notifier.notify({.tag = "b", .title = "t", .body = "d", .actions = {}});
        // Waiting for both bodies shows that neither was lost while the capabilities were being
        // asked for, and first() below relies on their order being kept.
        ASSERT_TRUE(testing::spinUntil([&] { return server.bodies.size() == 2; }));
        EXPECT_EQ(server.bodies.first(),
                  markup ? QStringLiteral("a &lt;b&gt; &amp; c") : QStringLiteral("a <b> & c"));
    }
}

}  // namespace
}  // namespace yipp

#include "dbus_desktop_notifier_test.moc"
