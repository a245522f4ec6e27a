/*
 * Turns tray and alert events into desktop notifications, and clicks on those back into signals. A
 * missing tray starts a grace timer that ends in one piece of advice; alerts first pass a set of
 * entities already notified. An alerted entity gets a tag that stays in a list for the object's
 * life, and a click finds its entity again through that tag. The flag set by trayMissing and
 * cleared by trayFound gates the advice and the notices about stopped programs, and is one of
 * three reasons to notify alerts.
 */
#include "app/shell/no_tray_notices.hpp"

#include "app/text/formatting.hpp"

namespace yipp {

const QString NoTrayNotices::trayTag = QStringLiteral("tray");
const QString NoTrayNotices::stoppedTag = QStringLiteral("stopped");
const QString NoTrayNotices::openAction = QStringLiteral("open");
const QString NoTrayNotices::snoozeAction = QStringLiteral("snooze");
const QString NoTrayNotices::quitAction = QStringLiteral("quit");

NoTrayNotices::NoTrayNotices(DesktopNotifier& notifier, Timers& timers, QObject* parent)
    : QObject(parent), notifier_(notifier), timers_(timers) {
    connect(&notifier_, &DesktopNotifier::actionInvoked, this, &NoTrayNotices::actionInvoked);
}

NoTrayNotices::~NoTrayNotices() {
    // The scheduled callback captures `this`, so it must not stay pending once the object is gone.
    if (grace_) timers_.cancel(*grace_);
}

void NoTrayNotices::trayMissing() {
    trayMissing_ = true;
    // A repeated report neither restarts a running grace nor repeats the advice: toldAboutTray_ is
    // never reset, so the advice comes at most once per object.
    if (toldAboutTray_ || grace_) return;
    grace_ = timers_.schedule(trayGrace, trayGrace / 10, [this] {
        // Cleared first, since a fired timer left here would look pending and block the next
        // grace.
        grace_.reset();
        if (trayMissing_) tellAboutTray();
    });
}

void NoTrayNotices::trayFound() {
    trayMissing_ = false;
    if (grace_) timers_.cancel(*grace_);
    grace_.reset();
}

void NoTrayNotices::tellAboutTray() {
    toldAboutTray_ = true;
    notifier_.notify({
        .tag = trayTag,
        .title = QStringLiteral("yippYippCPU needs a tray"),
        .body = QStringLiteral(
            "This desktop shows no tray icons, so the dog has nowhere to sit. On GNOME, install "
            "the AppIndicator extension (gnome-shell-extension-appindicator) and log in again; "
            "elsewhere, add a system tray to the panel. Until then, every bark comes as a "
            "notification like this one."),
        .actions = {},
    });
}

void NoTrayNotices::alerted(const std::vector<Alert>& alerts) {
    for (const Alert& alert : alerts) {
        // The insert comes first, so an entity is recorded even while notifications are off.
        // Switching them on later stays quiet about it until it leaves the alerting set and
        // returns.
        if (notified_.insert(alert.breach.key.entity).second && notifiesAlerts())
            notifyAlert(alert);
    }
}

void NoTrayNotices::alertingChanged(const std::unordered_set<EntityKey>& alerting) {
    std::erase_if(notified_, [&](const EntityKey& key) { return !alerting.contains(key); });
}

void NoTrayNotices::systemStopped(const QString& notice) {
    // Only the missing tray counts here; the user's bark notices and silent barks do not bring
    // this notice.
    if (!trayMissing_) return;
    notifier_.notify({
        .tag = stoppedTag,
        .title = QStringLiteral("yippYippCPU: a program was stopped"),
        .body = notice,
        .actions = {{openAction, QStringLiteral("Open")}},
    });
}

void NoTrayNotices::notifyAlert(const Alert& alert) {
    const QString& appName = alert.appName;
    const Breach& breach = alert.breach;
    notifier_.notify({
        .tag = tagFor(breach.key.entity),
        .title = QStringLiteral("yippYippCPU is barking at %1").arg(appName),
        .body = alertBody(appName, breach),
        .actions = {{openAction, QStringLiteral("Open")},
                    {snoozeAction, QStringLiteral("Snooze for 1 hour")},
                    {quitAction, QStringLiteral("Quit %1").arg(appName)}},
    });
}

QString NoTrayNotices::alertBody(const QString& appName, const Breach& breach) {
    const QString value =
        QString::fromStdString(Formatting::value(breach.lastValue, breach.key.resource));
    QString amount;
    switch (breach.key.resource) {
        case Resource::cpu:
            amount = QStringLiteral("%1 CPU").arg(value);
            break;
        case Resource::memory:
            amount = QStringLiteral("%1 of memory").arg(value);
            break;
        // The phrase has to fit after "is using": "Firefox is using the disk at 12 MB/s, over its
        // limit."
        case Resource::disk:
            amount = QStringLiteral("the disk at %1").arg(value);
            break;
    }
    // A runaway is one process spinning a core: steady, not growing.
    if (breach.reason == BreachReason::runaway)
        return QStringLiteral("%1 is stuck spinning one core: %2 now.").arg(appName, amount);
    return QStringLiteral("%1 is using %2, over its limit.").arg(appName, amount);
}

// One tag per app, so a newer alert about it replaces the older notification.
QString NoTrayNotices::tagFor(const EntityKey& key) {
    for (const auto& [tag, known] : alertTags_) {
        if (known == key) return tag;
    }
    // Entries are never removed, so size plus one is always a fresh number: the first entity gets
    // "alert-1", the second "alert-2".
    const QString tag = QStringLiteral("alert-%1").arg(alertTags_.size() + 1);
    alertTags_.emplace_back(tag, key);
    return tag;
}

void NoTrayNotices::actionInvoked(const QString& tag, const QString& action) {
    // A click on the notification's body comes as "default".
    const bool opens = action == openAction || action == QStringLiteral("default");
    // This tag belongs to no entity, so it is answered before the search and can only open the
    // panel.
    if (tag == stoppedTag) {
        if (opens) emit openPanelRequested();
        return;
    }
    // A tag that is not in the list, such as the tray advice's, falls through and does nothing.
    for (const auto& [known, key] : alertTags_) {
        if (known != tag) continue;
        if (opens) emit openPanelRequested();
        if (action == snoozeAction) emit snoozeRequested(key);
        if (action == quitAction) emit quitRequested(key);
        return;
    }
}

}  // namespace yipp
