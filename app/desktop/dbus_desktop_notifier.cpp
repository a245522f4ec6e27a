/*
 * Sends notifications as asynchronous D-Bus calls and turns the server's action signals back into
 * the sender's tags. A notification goes out at once when the server's markup support is known;
 * otherwise it waits in a list while one capability query runs, and the reply's handler sends the
 * whole list. Each successful reply brings the server's id, which is stored in two maps: tag to
 * id, so a later notification replaces the earlier one, and id to tag, so a signal finds its tag.
 */
#include "app/desktop/dbus_desktop_notifier.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <utility>

#include "app/desktop/session/resource_paths.hpp"
#include "app/widgets/display_text.hpp"

namespace yipp {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

constexpr int serverDefaultTimeout = -1;

}  // namespace

DbusDesktopNotifier::DbusDesktopNotifier(Logger log, QDBusConnection bus, QObject* parent)
    : DesktopNotifier(parent), log_(std::move(log)), bus_(std::move(bus)) {
    // The slot is found by its signature text at run time, so renaming it or changing its
    // parameters breaks the connection without a compile error.
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(serverActionInvoked(uint, QString)));
}

void DbusDesktopNotifier::notify(const DesktopNotification& notification) {
    if (!bus_.isConnected()) {
        failed(QStringLiteral("no session bus"));
        return;
    }
    if (markup_) {
        send(notification);
        return;
    }
    waiting_.append(notification);
    // A query is already under way; its handler will send this one too.
    if (asking_) return;
    askCapabilities();
}

void DbusDesktopNotifier::askCapabilities() {
    asking_ = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    // The watcher is a child of this object, so destroying the notifier also drops a pending reply
    // and its handler never runs on a dead `this`.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                asking_ = false;
                const QDBusPendingReply<QStringList> reply = *finished;
                // A server that would not say is sent plain text, and asked again next time.
                if (!reply.isError()) {
                    markup_ = reply.value().contains(QStringLiteral("body-markup"));
                }
                // Empties the member before sending, so no notification is sent twice.
                const QList<DesktopNotification> waiting = std::exchange(waiting_, {});
                for (const DesktopNotification& notification : waiting) send(notification);
            });
}

QString DbusDesktopNotifier::titleFor(const QString& title) {
    return DisplayText::sanitized(title.toStdString());
}

QString DbusDesktopNotifier::bodyFor(const QString& body, bool markup) {
    const QString plain = DisplayText::sanitized(body.toStdString());
    // Escaping comes last, on the cleaned text: `a<b` is sent as `a&lt;b` to a server that reads
    // markup, and unchanged to others.
    return markup ? plain.toHtmlEscaped() : plain;
}

void DbusDesktopNotifier::send(const DesktopNotification& notification) {
    // Keys and labels alternate in one flat list, so two actions give four strings.
    QStringList actions;
    for (const NotificationAction& action : notification.actions)
        actions << action.key << action.label;
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(applicationId)}};
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Notify takes its arguments by position and type. Id 0 asks for a new notification; a known
    // id replaces the one shown.
    call << QStringLiteral("yippYippCPU") << idByTag_.value(notification.tag, 0u)
         << QString::fromLatin1(applicationId) << titleFor(notification.title)
         << bodyFor(notification.body, markup_.value_or(false)) << actions << hints
         << serverDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, tag = notification.tag](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    failed(reply.error().message());
                } else {
                    delivered(tag, reply.value());
                }
            });
}

void DbusDesktopNotifier::delivered(const QString& tag, uint id) {
    // The old id goes before the new one is stored: a replacement usually keeps its id, and
    // removing afterwards would delete the fresh entry.
    if (const auto old = idByTag_.find(tag); old != idByTag_.end()) tagByID_.remove(*old);
    idByTag_.insert(tag, id);
    tagByID_.insert(id, tag);
}

void DbusDesktopNotifier::failed(const QString& error) {
    if (failureLogged_) return;
    failureLogged_ = true;
    log_.error("no desktop notification could be shown: " + error.toStdString());
}

void DbusDesktopNotifier::serverActionInvoked(uint id, const QString& action) {
    // The server signals every app's notifications; only ours have a tag here.
    const auto tag = tagByID_.find(id);
    if (tag != tagByID_.end()) emit actionInvoked(*tag, action);
}

}  // namespace yipp
