#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "app/desktop/desktop_notifier.hpp"
#include "app/desktop/logger.hpp"

namespace yipp {

// Notifications through org.freedesktop.Notifications on the session bus. A missing server is
// logged once; notifications sent meanwhile are dropped. Names in them are other programs' text:
// control and direction characters are made harmless, and where the server reads the body as
// markup ("body-markup" among its capabilities, asked once before the first notification) the
// body is escaped, so a name always shows as the text it is.
class DbusDesktopNotifier : public DesktopNotifier {
    Q_OBJECT

public:
    explicit DbusDesktopNotifier(Logger log, QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    void notify(const DesktopNotification& notification) override;

    // The body as sent: plain text made safe, escaped for a server that reads markup.
    static QString bodyFor(const QString& body, bool markup);
    static QString titleFor(const QString& title);

private slots:
    void serverActionInvoked(uint id, const QString& action);

private:
    void askCapabilities();
    void send(const DesktopNotification& notification);
    void delivered(const QString& tag, uint id);
    void failed(const QString& error);

    Logger log_;
    QDBusConnection bus_;
    QHash<QString, uint> idByTag_;
    QHash<uint, QString> tagByID_;
    bool failureLogged_ = false;
    std::optional<bool> markup_;  // whether the server reads bodies as markup, once it answered
    bool asking_ = false;
    QList<DesktopNotification> waiting_;  // until it answers
};

}  // namespace yipp
