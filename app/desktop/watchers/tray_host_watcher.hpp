#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace yipp {

// Tells when a StatusNotifierItem host turns up on the session bus: the watcher's name gets
// an owner that reports a host, or a host registers with a watcher already there.
class TrayHostWatcher : public QObject {
    Q_OBJECT

public:
    explicit TrayHostWatcher(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    bool hostRegistered() const;

signals:
    void hostAppeared();

private slots:
    void checkHost();

private:
    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
};

}  // namespace yipp
