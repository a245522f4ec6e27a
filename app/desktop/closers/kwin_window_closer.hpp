#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <optional>

#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"

namespace yipp {

// Asks a running app's native Wayland windows to close on KDE Plasma, where no other client
// may close them but KWin runs scripts sent over the session bus. A one-off script asks every
// closeable normal or dialog window of the process to close and reports the count back to an
// object on our own bus connection. Main thread only. The main thread blocks for the whole
// exchange, at most `timeout`, and turns no event loop meanwhile, so nothing re-enters (a tick
// that removed the row whose Quit is being handled, say): the report is taken on a thread of
// its own.
class KWinWindowCloser : public QObject {
    Q_OBJECT

public:
    KWinWindowCloser(Logger log, Timers& timers,
                     QDBusConnection bus = QDBusConnection::sessionBus(), double timeout = 1.0,
                     QObject* parent = nullptr);

    ~KWinWindowCloser() override;

    // True when KWin reported asking at least one window of `pid` to close. False without KWin,
    // on any failure, or when no answer came in time.
    bool closeWindowsOf(pid_t pid);

    // How long a KWin that let the time run out is left alone (seconds): an app's every
    // process is asked in turn, and each must not wait for it again.
    static constexpr double unresponsivePause = 30.0;

    // The script for `pid`: it reports how many windows it asked to close by calling the
    // method `reportMethod` of `reportInterface` at `reportPath` on `reportService`.
    static QString script(pid_t pid, const QString& reportService, const QString& reportPath);

    // A bus connection's unique name: ":" then two dot-separated numbers.
    static bool isUniqueBusName(const QString& name);

    static const QString reportInterface;
    static const QString reportMethod;

private:
    std::optional<QString> kwinOwner();
    bool runScript(pid_t pid, const QString& kwin);
    std::optional<int> loadScript(const QString& filePath, const QString& pluginName);
    bool run(int scriptID);
    void unloadScript(const QString& pluginName);
    std::optional<QDBusMessage> call(const QDBusMessage& message);
    void failed(const QString& reason);
    void pauseFor(const QString& kwin);

    Logger log_;
    Timers& timers_;
    QDBusConnection bus_;
    double timeout_;           // seconds
    QDeadlineTimer deadline_;  // of the exchange under way
    bool timedOut_ = false;    // a wait of that exchange ran out
    QThread reportThread_;     // where KWin's report is taken
    bool failureLogged_ = false;
    unsigned calls_ = 0;
    QString unresponsive_;  // unique name of the KWin that last let the time run out
    std::optional<TimerID> pauseEnd_;
};

}  // namespace yipp
