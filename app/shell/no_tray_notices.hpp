#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/desktop/desktop_notifier.hpp"
#include "app/desktop/time/clock.hpp"
#include "core/judgement/breach_tracker.hpp"
#include "core/sampling/entity_key.hpp"

namespace yipp {

// Where no tray shows the dog, desktop notifications speak for it: once, how to get a tray,
// and then every alert, with actions to open the panel, snooze the app for an hour or quit it.
// Once a tray appears the dog is seen there and the alert notifications stop, unless the user
// asked for them or no bark can be heard.
class NoTrayNotices : public QObject {
    Q_OBJECT

public:
    // A tray host often starts a moment after the apps of a new session.
    static constexpr double trayGrace = 10;  // seconds

    static const QString trayTag;
    static const QString stoppedTag;
    static const QString openAction;
    static const QString snoozeAction;
    static const QString quitAction;

    NoTrayNotices(DesktopNotifier& notifier, Timers& timers, QObject* parent = nullptr);
    ~NoTrayNotices() override;
    NoTrayNotices(const NoTrayNotices&) = delete;
    NoTrayNotices& operator=(const NoTrayNotices&) = delete;

    // No tray to sit in: the advice follows after the grace, unless a tray turned up by then.
    void trayMissing();
    void trayFound();
    bool speaksForTheDog() const { return trayMissing_; }

    // The user's choice to see every new bark as a notification, tray or not.
    void setBarkNotices(bool on) { barkNotices_ = on; }
    // The last bark could not be played (no sound device, no sound file): notify as if asked.
    void setBarksSilent(bool silent) { barksSilent_ = silent; }
    bool notifiesAlerts() const { return trayMissing_ || barkNotices_ || barksSilent_; }

    struct Alert {
        QString appName;
        Breach breach;
    };
    // A tick brought new alerts; `alerts` are all alerting now. Those not notified yet are,
    // while there is no tray.
    void alerted(const std::vector<Alert>& alerts);
    // The alerting set changed: an app that left it is notified again when it comes back.
    void alertingChanged(const std::unordered_set<EntityKey>& alerting);

    // The system killed something to free memory; `notice` says what, as the panel's line does.
    void systemStopped(const QString& notice);

    // "Firefox is using 150% CPU, over its limit." and the like.
    static QString alertBody(const QString& appName, const Breach& breach);

signals:
    void openPanelRequested();
    void snoozeRequested(const EntityKey& key);
    void quitRequested(const EntityKey& key);

private:
    void tellAboutTray();
    void actionInvoked(const QString& tag, const QString& action);
    void notifyAlert(const Alert& alert);
    QString tagFor(const EntityKey& key);

    DesktopNotifier& notifier_;
    Timers& timers_;
    std::optional<TimerID> grace_;
    bool trayMissing_ = false;
    bool toldAboutTray_ = false;
    bool barkNotices_ = false;
    bool barksSilent_ = false;
    std::vector<std::pair<QString, EntityKey>> alertTags_;
    std::unordered_set<EntityKey> notified_;
};

}  // namespace yipp
