/*
 * Turns logind's single sleep signal, whose argument is true before sleep and false after waking,
 * into two separate Qt signals.
 */
#include "app/desktop/watchers/sleep_wake_watcher.hpp"

namespace yipp {

SleepWakeWatcher::SleepWakeWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) return;
    // connect() is not const, so it needs a copy; copies share the same underlying connection.
    QDBusConnection connection(bus);
    listening_ = connection.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
}

void SleepWakeWatcher::prepareForSleep(bool sleeping) {
    if (sleeping) {
        emit willSleep();
    } else {
        emit didWake();
    }
}

}  // namespace yipp
