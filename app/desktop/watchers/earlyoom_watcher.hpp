#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/desktop/logger.hpp"
#include "core/kills/announced_kill_check.hpp"
#include "core/kills/kill_report.hpp"

namespace yipp {

// Listens for earlyoom's announcements of its kills. Run with notifications on ("-n"), earlyoom
// sends each as a net.nuetzlich.SystemNotifications.Notify signal on the system bus, where any
// user may hear it, and where the usual policy lets any user send it too. So an announcement
// counts only when the bus says its sender runs as root, or no longer knows the sender (earlyoom
// sends through a dbus-send that exits at once) and the process is one the dog saw, and only
// when the process it names is gone or on its way out. Without a system bus it never reports
// anything.
class EarlyoomWatcher : public QObject {
    Q_OBJECT

public:
    // The start time of the process the dog knows by a pid, when it knows one.
    using KnownStart = std::function<std::optional<uint64_t>(int32_t pid)>;

    EarlyoomWatcher(Logger log, std::shared_ptr<PidFateSource> pids, KnownStart knownStart,
                    const QDBusConnection& bus = QDBusConnection::systemBus(),
                    QObject* parent = nullptr);

signals:
    // Once for each believed kill, with the pid and short name earlyoom gave.
    void processKilled(qint32 pid, const QString& name);

private slots:
    void notified(const QDBusMessage& message);

private:
    void senderKnown(const AnnouncedKill& kill, std::optional<uint32_t> uid);

    Logger log_;
    std::shared_ptr<PidFateSource> pids_;
    KnownStart knownStart_;
    QDBusConnection bus_;
};

}  // namespace yipp
