#pragma once

#include <QDBusConnection>
#include <QObject>

namespace yipp {

// logind's PrepareForSleep: willSleep just before the machine sleeps, didWake after it wakes.
// Without a system bus it stays silent.
class SleepWakeWatcher : public QObject {
    Q_OBJECT

public:
    explicit SleepWakeWatcher(const QDBusConnection& bus = QDBusConnection::systemBus(),
                              QObject* parent = nullptr);

    bool isListening() const { return listening_; }

signals:
    void willSleep();
    void didWake();

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool listening_ = false;
};

}  // namespace yipp
