#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>

#include "app/desktop/logger.hpp"

namespace yipp {

// Follows the user's service manager for units that end with the result "oom-kill": what
// systemd-oomd leaves when it stops a unit to free memory. Without a session bus or a systemd
// user manager it never reports anything; a missing manager is logged once and never started.
class UnitOomWatcher : public QObject {
    Q_OBJECT

public:
    explicit UnitOomWatcher(Logger log, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);

    // The unit named by a unit object's path: ".../unit/app_2dfirefox_2d42_2escope" gives
    // "app-firefox-42.scope". Empty for any other path.
    static QString unitName(const QString& objectPath);

signals:
    // Once for each time a unit's result turns to "oom-kill".
    void unitKilled(const QString& unit);

private slots:
    void propertiesChanged(const QDBusMessage& message);
    void subscribed();
    void notSubscribed(const QDBusError& error);

private:
    Logger log_;
    QDBusConnection bus_;
    QSet<QString> killed_;  // unit object paths whose last result heard was "oom-kill"
};

}  // namespace yipp
