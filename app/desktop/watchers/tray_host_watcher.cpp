/*
 * Reports tray hosts by asking the watcher service whether one is registered, each time its name
 * gains an owner or it announces a host. The question blocks, and no answer is remembered, so
 * hostAppeared can come more than once for the same host. A host present from the start is not
 * announced; hostRegistered() tells of it.
 */
#include "app/desktop/watchers/tray_host_watcher.hpp"

#include <QDBusMessage>
#include <QDBusVariant>

namespace yipp {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
// Also the longest time that hostRegistered() can hold up its caller.
constexpr int replyTimeout = 1000;  // milliseconds

}  // namespace

TrayHostWatcher::TrayHostWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      watcher_(watcherService, bus_, QDBusServiceWatcher::WatchForRegistration) {
    // A watcher may take its name before or after a host joins it, hence both connections.
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatcher::checkHost);
    bus_.connect(watcherService, watcherPath, watcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(checkHost()));
}

bool TrayHostWatcher::hostRegistered() const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);  // a tray comes with the desktop; we never start one
    const QDBusMessage reply = bus_.call(get, QDBus::Block, replyTimeout);
    // A timeout, an error and an absent watcher all count as no host.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

void TrayHostWatcher::checkHost() {
    if (hostRegistered()) emit hostAppeared();
}

}  // namespace yipp
