/*
 * Sends one hostile name through the notifier to a real dunst and reads it back from dunst's
 * history. dunst needs a display and a session bus, so the test starts a virtual display and a
 * private bus, then dunst itself, and waits for its name on the bus before sending. Two
 * connections are used: the notifier's own, and a reader that polls the history.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <fstream>

#include "app/desktop/dbus_desktop_notifier.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"
#include "tests/support/qt_on_display.hpp"
#include "tests/support/spawned_process.hpp"
#include "tests/support/test_display.hpp"

namespace yipp {
namespace {

const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// The bodies dunst keeps in its history, newest first.
QStringList historyBodies(QDBusConnection& bus) {
    // A notification still on screen is not in the history yet, so all are closed first. The
    // blocking calls are fine here because dunst answers from a process of its own.
    QDBusMessage closeAll = QDBusMessage::createMethodCall(notifications, notificationsPath,
                                                           QStringLiteral("org.dunstproject.cmd0"),
                                                           QStringLiteral("NotificationCloseAll"));
    bus.call(closeAll);
    QDBusMessage list = QDBusMessage::createMethodCall(notifications, notificationsPath,
                                                       QStringLiteral("org.dunstproject.cmd0"),
                                                       QStringLiteral("NotificationListHistory"));
    const QDBusMessage reply = bus.call(list);
    QStringList bodies;
    // An error or an empty reply gives an empty list, which the polling caller takes as not there
    // yet.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return bodies;
    // It has to be const: that picks the overloads of QDBusArgument that read, where the others
    // write.
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QVariantMap entry;
        argument >> entry;
        QVariant body = entry.value(QStringLiteral("body"));
        // The value can arrive inside one more D-Bus variant, which has to come off before
        // toString() can see the text.
        if (body.canConvert<QDBusVariant>()) body = qvariant_cast<QDBusVariant>(body).variant();
        bodies << body.toString();
    }
    argument.endArray();
    return bodies;
}

// A real notification server that reads bodies as markup: the name comes back as the text it is.
TEST(DbusDesktopNotifierWithDunst, ANameFullOfMarkupAndMarksReadsBackAsText) {
    testing::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testing::QtOnDisplay qt(display.name());
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // Declared before dunst, so the folder with its configuration is removed only after the
    // process object is gone.
    QTemporaryDir folder;
    const std::string config = folder.filePath(QStringLiteral("dunstrc")).toStdString();
    // The unnamed stream closes at the end of the statement, so the file is complete before dunst
    // starts.
    std::ofstream(config) << "[global]\n    markup = full\n";

    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // dunst takes its bus from the environment, so the variable points at the private bus just
    // while the process is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    testing::SpawnedProcess dunst({"dunst", "-config", config}, display.name());
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    ASSERT_TRUE(dunst.started());
    QDBusConnection client = bus.connect(QStringLiteral("reader"));
    // A process that has started may not own its name yet, and a notification sent before that
    // could miss it.
    ASSERT_TRUE(testing::spinUntil([&] {
        return client.interface()->isServiceRegistered(notifications).value();
    })) << "dunst is on the bus";

    DbusDesktopNotifier notifier(Logger(nullptr, "notifications"),
                                 bus.connect(QStringLiteral("dog")));
    const QString name = QStringLiteral("<b>BOLD<u>under &amp;amp-ent \u202Eevil\nline");
    notifier.notify({.tag = "stopped",
                     .title = QStringLiteral("stopped ") + name,
                     .body = QStringLiteral("The system stopped ") + name,
                     .actions = {}});

    QStringList bodies;
    ASSERT_TRUE(testing::spinUntil([&] {
        bodies = historyBodies(client);
        return !bodies.isEmpty();
    })) << "the notification reached dunst";
    // Reading the body as HTML turns &lt;b&gt; back into <b>. Had the name been sent unescaped,
    // its tags would be swallowed here and the comparison would fail.
    const QString shown = QTextDocumentFragment::fromHtml(bodies.first()).toPlainText();
    EXPECT_EQ(shown,
              QStringLiteral("The system stopped <b>BOLD<u>under &amp;amp-ent evil\uFFFDline"))
        << bodies.first().toStdString();
}

}  // namespace
}  // namespace yipp
