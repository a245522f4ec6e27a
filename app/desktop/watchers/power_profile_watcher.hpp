#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

namespace yipp {

// Follows power-profiles-daemon's ActiveProfile and answers whether "power-saver" is on.
// The flag is an atomic, so the sampler's thread may read it while the main thread updates it.
class PowerProfileWatcher : public QObject {
    Q_OBJECT

public:
    explicit PowerProfileWatcher(const QDBusConnection& bus = QDBusConnection::systemBus(),
                                 QObject* parent = nullptr);

    bool isPowerSaverActive() const { return active_->load(); }
    // A callable for the machine-state source; it stays valid after this watcher is gone.
    std::function<bool()> flag() const;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
    void profileReply(const QDBusMessage& reply);

private:
    void askForProfile();
    void setProfile(const QString& profile);

    QDBusConnection bus_;
    QString service_;
    QString path_;
    QString interface_;
    std::shared_ptr<std::atomic<bool>> active_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace yipp
