/*
 * Hears property changes of systemd's units and reports a service or scope when its result turns
 * to "oom-kill". The constructor connects to the signal first and then subscribes at the manager,
 * without waiting for the reply. A set of object paths remembers which units were already
 * reported, so repeated properties do not repeat the report.
 */
#include "app/desktop/watchers/unit_oom_watcher.hpp"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace yipp {

namespace {

const QString manager = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString unitPrefix = QStringLiteral("/org/freedesktop/systemd1/unit/");
const QString oomKill = QStringLiteral("oom-kill");

// Gives 0 to 15, or -1 for a character that is no hex digit.
int hexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

UnitOomWatcher::UnitOomWatcher(Logger log, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), log_(std::move(log)), bus_(bus) {
    if (!bus_.isConnected()) return;
    // Any sender and any path: the units' objects come and go.
    bus_.connect(QString(), QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged(QDBusMessage)));
    // The manager tells about its units only to subscribers. A session without one must not
    // be asked to start one.
    QDBusMessage subscribe = QDBusMessage::createMethodCall(
        manager, managerPath, QStringLiteral("org.freedesktop.systemd1.Manager"),
        QStringLiteral("Subscribe"));
    subscribe.setAutoStartService(false);
    bus_.callWithCallback(subscribe, this, SLOT(subscribed()), SLOT(notSubscribed(QDBusError)));
}

// Nothing to do on success: callWithCallback needs a slot for the reply, and the news itself comes
// through propertiesChanged.
void UnitOomWatcher::subscribed() {}

void UnitOomWatcher::notSubscribed(const QDBusError& error) {
    log_.info("no systemd user manager on the session bus (" + error.name().toStdString() +
              "); the units systemd-oomd stops go unseen");
}

QString UnitOomWatcher::unitName(const QString& objectPath) {
    if (!objectPath.startsWith(unitPrefix)) return {};
    const QString escaped = objectPath.mid(unitPrefix.size());
    if (escaped.isEmpty() || escaped.contains(QLatin1Char('/'))) return {};
    QByteArray name;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // Both digits must lie inside the text; a cut-off escape such as a final "_2" is kept as
        // it stands.
        const int high = i + 2 < escaped.size() ? hexValue(escaped[i + 1]) : -1;
        const int low = i + 2 < escaped.size() ? hexValue(escaped[i + 2]) : -1;
        if (escaped[i] == QLatin1Char('_') && high >= 0 && low >= 0) {
            // For "_2d" this is 2 * 16 + 13 = 45, the character "-". The loop's own step then
            // passes the underscore, and the two added below pass the digits.
            name.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            name.append(escaped[i].toLatin1());
        }
    }
    // Decoded only once all bytes are collected, because a character outside ASCII is escaped as
    // several bytes.
    return QString::fromUtf8(name);
}

void UnitOomWatcher::propertiesChanged(const QDBusMessage& message) {
    const QString path = message.path();
    const QList<QVariant> arguments = message.arguments();
    if (!path.startsWith(unitPrefix) || arguments.size() < 2) return;
    const QString interface = arguments[0].toString();
    // Other interfaces of the same unit object send this signal too; only these two are read for a
    // result.
    if (interface != QStringLiteral("org.freedesktop.systemd1.Service") &&
        interface != QStringLiteral("org.freedesktop.systemd1.Scope"))
        return;
    // A map inside a variant arrives as a QDBusArgument that is not yet decoded, which qdbus_cast
    // handles.
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments[1]);
    const auto result = changed.find(QStringLiteral("Result"));
    // A change that does not mention the result leaves the remembered state alone.
    if (result == changed.end()) return;
    // The manager repeats a unit's properties with every change; a result is news only once.
    if (result->toString() != oomKill) {
        // Forgetting the path lets a restarted unit be reported again: the results oom-kill,
        // oom-kill, success, oom-kill emit twice.
        killed_.remove(path);
        return;
    }
    if (killed_.contains(path)) return;
    killed_.insert(path);
    const QString unit = unitName(path);
    if (!unit.isEmpty()) emit unitKilled(unit);
}

}  // namespace yipp
