#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include "app/desktop/desktop_notifier.hpp"
#include "app/desktop/logger.hpp"

namespace yipp {

// Notifications through org.freedesktop.Notifications on the session bus. A missing server is
// logged once; notifications sent meanwhile are dropped.
class DbusDesktopNotifier : public DesktopNotifier {
    Q_OBJECT

public:
    explicit DbusDesktopNotifier(Logger log, QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    void notify(const DesktopNotification& notification) override;

private slots:
    void serverActionInvoked(uint id, const QString& action);

private:
    void delivered(const QString& tag, uint id);
    void failed(const QString& error);

    Logger log_;
    QDBusConnection bus_;
    QHash<QString, uint> idByTag_;
    QHash<uint, QString> tagByID_;
    bool failureLogged_ = false;
};

}  // namespace yipp
