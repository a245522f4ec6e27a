/*
 * Turns notices heard on the system bus into processKilled signals. notified looks for a kill in
 * the message's text and asks the bus which user sent it; the answer comes later, through the
 * event loop, to senderKnown. There the user, the present state of the pid and the start time
 * already known for it decide together whether the kill is announced or just logged as ignored.
 */
#include "app/desktop/watchers/earlyoom_watcher.hpp"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "core/kills/oom_parsers.hpp"

namespace yipp {

EarlyoomWatcher::EarlyoomWatcher(Logger log, std::shared_ptr<PidFateSource> pids,
                                 KnownStart knownStart, const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      log_(std::move(log)),
      pids_(std::move(pids)),
      knownStart_(std::move(knownStart)),
      bus_(bus) {
    if (!bus_.isConnected()) return;
    // Other services relay their own notices through the same signal; only kills parse.
    bus_.connect(QString(), QString(), QStringLiteral("net.nuetzlich.SystemNotifications"),
                 QStringLiteral("Notify"), this, SLOT(notified(QDBusMessage)));
}

void EarlyoomWatcher::notified(const QDBusMessage& message) {
    // Newer releases send a summary and the text as body; older ones the text alone.
    std::optional<AnnouncedKill> kill;
    for (const QVariant& argument : message.arguments()) {
        // Arguments that are not strings are skipped, and the first text that parses as a kill is
        // used.
        if (argument.metaType().id() != QMetaType::QString) continue;
        kill = procfs::parseEarlyoomKill(argument.toString().toStdString());
        if (kill) break;
    }
    if (!kill) return;
    // The bus itself vouches for who sent it; replies come in the order asked, so kills keep
    // theirs.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
    // For a received signal this is the sender's unique name on the bus. If that connection has
    // already gone, the call fails and the user stays unknown.
    ask << message.service();
    // As a child of this object, a call still pending is dropped when the watcher is destroyed;
    // otherwise it deletes itself once finished. The kill is captured by value because the local
    // one is gone by then.
    auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this, announced = *kill](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> uid = *finished;
                // A failed lookup must stay distinct from uid 0, which is root.
                senderKnown(announced,
                            uid.isError() ? std::nullopt : std::optional<uint32_t>(uid.value()));
            });
}

void EarlyoomWatcher::senderKnown(const AnnouncedKill& kill, std::optional<uint32_t> uid) {
    // The pid is looked up when the reply arrives, not when the notice did. Without a source the
    // default PidNow stands in, and without knownStart_ no start time is known.
    const PidNow now = pids_ ? pids_->now(kill.pid) : PidNow{};
    const std::optional<uint64_t> known = knownStart_ ? knownStart_(kill.pid) : std::nullopt;
    if (!believeAnnouncedKill(uid, now, known)) {
        const std::string sender = uid ? "user " + std::to_string(*uid) : "an unknown user";
        log_.info("ignored a kill announcement of pid " + std::to_string(kill.pid) + " from " +
                  sender + (now.fate == PidFate::running ? ", which still runs" : ""));
        return;
    }
    emit processKilled(kill.pid, QString::fromStdString(kill.name));
}

}  // namespace yipp
