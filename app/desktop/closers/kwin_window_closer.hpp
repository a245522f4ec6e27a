#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <optional>
#include <vector>

#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"

namespace yipp {

// Asks a running app's native Wayland windows to close on KDE Plasma, where no other client
// may close them but KWin runs scripts sent over the session bus. A one-off script asks every
// closeable normal or dialog window of the app's processes to close and reports the count back
// to an object on our own bus connection. Each request blocks its caller for the whole
// exchange, at most `timeout`, and turns no event loop meanwhile, so it runs off the GUI thread
// (one request at a time); the report is taken on a thread of its own.
class KWinWindowCloser : public QObject {
    Q_OBJECT

public:
    KWinWindowCloser(Logger log, const Clock& clock,
                     QDBusConnection bus = QDBusConnection::sessionBus(), double timeout = 1.0,
                     QObject* parent = nullptr);

    ~KWinWindowCloser() override;

    // True when KWin reported asking at least one window of one of `pids` to close. False
    // without KWin, on any failure, or when no answer came in time.
    bool closeWindowsOf(const std::vector<pid_t>& pids);

    // How long a KWin that let the time run out is left alone (seconds): the next quits must
    // not wait for it again.
    static constexpr double unresponsivePause = 30.0;

    // The script for `pids`: it reports how many windows it asked to close by calling the
    // method `reportMethod` of `reportInterface` at `reportPath` on `reportService`.
    static QString script(const std::vector<pid_t>& pids, const QString& reportService,
                          const QString& reportPath);

    // A bus connection's unique name: ":" then two dot-separated numbers.
    static bool isUniqueBusName(const QString& name);

    static const QString reportInterface;
    static const QString reportMethod;

private:
    std::optional<QString> kwinOwner();
    bool runScript(const std::vector<pid_t>& pids, const QString& kwin);
    std::optional<int> loadScript(const QString& filePath, const QString& pluginName);
    bool run(int scriptID);
    void unloadScript(const QString& pluginName);
    std::optional<QDBusMessage> call(QDBusMessage message);
    void failed(const QString& reason);
    void pauseFor(const QString& kwin);
    bool isPaused(const QString& kwin) const;

    Logger log_;
    const Clock& clock_;
    QDBusConnection bus_;
    double timeout_;           // seconds
    QDeadlineTimer deadline_;  // of the exchange under way
    bool timedOut_ = false;    // a wait of that exchange ran out
    QThread reportThread_;     // where KWin's report is taken
    bool failureLogged_ = false;
    unsigned calls_ = 0;
    QString unresponsive_;  // unique name of the KWin that last let the time run out
    double pauseEnd_ = 0;   // uptime when it is asked again; seconds
};

}  // namespace yipp
