#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace yipp {

// Listens for earlyoom's announcements of its kills. Run with notifications on ("-n"), earlyoom
// sends each as a net.nuetzlich.SystemNotifications.Notify signal on the system bus, where any
// user may hear it. Without a system bus it never reports anything.
class EarlyoomWatcher : public QObject {
    Q_OBJECT

public:
    explicit EarlyoomWatcher(const QDBusConnection& bus = QDBusConnection::systemBus(),
                             QObject* parent = nullptr);

signals:
    // Once for each announced kill, with the pid and short name earlyoom gave.
    void processKilled(qint32 pid, const QString& name);

private slots:
    void notified(const QDBusMessage& message);

private:
    QDBusConnection bus_;
};

}  // namespace yipp
