#include "app/desktop/watchers/earlyoom_watcher.hpp"

#include "core/kills/oom_parsers.hpp"

namespace yipp {

EarlyoomWatcher::EarlyoomWatcher(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) return;
    // Other services relay their own notices through the same signal; only kills parse.
    bus_.connect(QString(), QString(), QStringLiteral("net.nuetzlich.SystemNotifications"),
                 QStringLiteral("Notify"), this, SLOT(notified(QDBusMessage)));
}

void EarlyoomWatcher::notified(const QDBusMessage& message) {
    // Newer releases send a summary and the text as body; older ones the text alone.
    for (const QVariant& argument : message.arguments()) {
        if (argument.metaType().id() != QMetaType::QString) continue;
        const auto kill = procfs::parseEarlyoomKill(argument.toString().toStdString());
        if (!kill) continue;
        emit processKilled(kill->pid, QString::fromStdString(kill->name));
        return;
    }
}

}  // namespace yipp
