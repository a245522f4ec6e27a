/*
 * Sends three notifications over a bus connection whose name was never registered, so nothing can
 * reach a desktop. The recording sink must then hold one error line and the action counter must
 * still be zero.
 */
#include "app/desktop/dbus_desktop_notifier.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include "tests/fakes/recording_log_sink.hpp"

namespace yipp {
namespace {

// Notifications that cannot be shown are logged once, however many follow, and nothing else
// happens.
TEST(DbusDesktopNotifier, WithoutASessionBusLogsOnceAndCarriesOn) {
    auto sink = std::make_shared<testing::RecordingLogSink>();
    DbusDesktopNotifier notifier(Logger(sink, "notifications"),
                                 QDBusConnection(QStringLiteral("yipp-no-bus")));
    int actions = 0;
    QObject::connect(&notifier, &DesktopNotifier::actionInvoked, [&] { ++actions; });
    for (int sent = 0; sent < 3; ++sent) {
        notifier.notify({.tag = "tray", .title = "title", .body = "body", .actions = {}});
        // Several turns of the event loop after each send let queued work finish first, so a
        // repeated log line would be counted.
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    }
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines[0].level, LogLevel::error);
    EXPECT_EQ(sink->lines[0].category, "notifications");
    EXPECT_TRUE(sink->lines[0].message.starts_with("no desktop notification could be shown"));
    EXPECT_EQ(actions, 0);
}

}  // namespace
}  // namespace yipp
