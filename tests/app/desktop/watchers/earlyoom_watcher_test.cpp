/*
 * Sends hand-made Notify signals over a private bus and checks which of them the watcher turns
 * into processKilled, with what pid and name. Unrelated and malformed notices are mixed in, and
 * the exact list at the end shows that they left no entry.
 */
#include "app/desktop/watchers/earlyoom_watcher.hpp"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QList>
#include <QPair>

#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

// The arguments become the signal's body unchanged, so a test can send one or two of them and of
// the wrong type.
QDBusMessage notification(const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(
        QStringLiteral("/"), QStringLiteral("net.nuetzlich.SystemNotifications"),
        QStringLiteral("Notify"));
    message.setArguments(arguments);
    return message;
}

TEST(EarlyoomWatcher, HearsTheKillsEarlyoomAnnouncesAndNothingElse) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The test registers no service name for this sender, so the watcher has to know the signals
    // by what they carry.
    QDBusConnection earlyoom = bus.connect(QStringLiteral("fake-earlyoom"));
    EarlyoomWatcher watcher(bus.connect(QStringLiteral("earlyoom-watcher")));
    QList<QPair<qint32, QString>> killed;
    QObject::connect(&watcher, &EarlyoomWatcher::processKilled,
                     [&](qint32 pid, const QString& name) {
                         killed.append({pid, name});
                     });

    // Another service's notice through the same relay, then both of earlyoom's forms.
    earlyoom.send(notification({QStringLiteral("Disk problem"), QStringLiteral("/dev/sda")}));
    earlyoom.send(notification({QStringLiteral("earlyoom"),
                                QStringLiteral("Low memory! Killing process 4711 firefox-esr")}));
    // The form with a single argument, the text alone. The process name holds a space and must be
    // kept whole, not cut to "Web".
    earlyoom.send(notification({QStringLiteral("Low memory! Killing process 802 Web Content")}));
    // A number where text is expected has to be passed over, without keeping the watcher from the
    // signal after it.
    earlyoom.send(notification({42}));
    // Without "Low memory!" in front, the text still counts as a kill. Its pid, 9, is also the
    // mark that ends the wait below.
    earlyoom.send(
        notification({QStringLiteral("earlyoom"), QStringLiteral("Killing process 9 tail")}));
    // Signals of one sender arrive in order: once the last is in, the others were heard.
    ASSERT_TRUE(testing::spinUntil([&] { return !killed.isEmpty() && killed.last().first == 9; }));
    EXPECT_EQ(killed, (QList<QPair<qint32, QString>>{{4711, QStringLiteral("firefox-esr")},
                                                     {802, QStringLiteral("Web Content")},
                                                     {9, QStringLiteral("tail")}}));
}

}  // namespace
}  // namespace yipp
