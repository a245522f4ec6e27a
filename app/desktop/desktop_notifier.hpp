#pragma once

#include <QObject>
#include <QString>
#include <vector>

namespace yipp {

// One button of a desktop notification: `key` comes back when it is chosen.
struct NotificationAction {
    QString key;
    QString label;

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

struct DesktopNotification {
    QString tag;  // the sender's name for it; a newer one with the same tag replaces it
    QString title;
    QString body;
    std::vector<NotificationAction> actions;

    friend bool operator==(const DesktopNotification&, const DesktopNotification&) = default;
};

// Desktop notifications (the freedesktop notification service, or a test's list). Sending
// never fails the caller: a desktop without a notification server just shows nothing.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void notify(const DesktopNotification& notification) = 0;

signals:
    // The user chose one of the actions of the notification with this tag.
    void actionInvoked(const QString& tag, const QString& action);
};

}  // namespace yipp
