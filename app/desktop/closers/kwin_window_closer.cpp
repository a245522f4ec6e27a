#include "app/desktop/closers/kwin_window_closer.hpp"

#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDir>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <utility>

namespace yipp {
namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");
const QString noOwnerError = QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");

// The script's report, taken only from the KWin instance the script was sent to. It lives on
// the report thread, so it is heard while the main thread blocks waiting for it.
class ReportReceiver : public QDBusVirtualObject {
public:
    explicit ReportReceiver(QString kwin) : kwin_(std::move(kwin)) {}

    // The windows asked to close, or nothing when no report came within `milliseconds`.
    std::optional<int> wait(qint64 milliseconds) {
        if (!arrived_.tryAcquire(1, static_cast<int>(std::max<qint64>(milliseconds, 0))))
            return std::nullopt;
        return count_.load();
    }

    QString introspect(const QString& /*path*/) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() != KWinWindowCloser::reportInterface ||
            message.member() != KWinWindowCloser::reportMethod || message.service() != kwin_)
            return false;
        // KWin hands script values over as it converts them, so take text or any number.
        bool isNumber = false;
        const int reported = message.arguments().value(0).toInt(&isNumber);
        if (!isNumber) return false;
        connection.send(message.createReply());
        if (!reported_.exchange(true)) {
            count_.store(std::max(reported, 0));
            arrived_.release();
        }
        return true;
    }

private:
    QString kwin_;
    std::atomic<bool> reported_{false};
    std::atomic<int> count_{0};
    QSemaphore arrived_;
};

// Only our user may read the script; QTemporaryFile makes it so, and this says it twice.
bool writePrivately(QTemporaryFile& file, const QString& text) {
    return file.open() && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
           file.write(text.toUtf8()) >= 0 && file.flush();
}

QString runtimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

}  // namespace

const QString KWinWindowCloser::reportInterface =
    QStringLiteral("io.github.yippyippcpu.KWinWindowCloser");
const QString KWinWindowCloser::reportMethod = QStringLiteral("windowsAsked");

KWinWindowCloser::KWinWindowCloser(Logger log, const Clock& clock, QDBusConnection bus,
                                   double timeout, QObject* parent)
    : QObject(parent),
      log_(std::move(log)),
      clock_(clock),
      bus_(std::move(bus)),
      timeout_(timeout) {
    reportThread_.setObjectName(QStringLiteral("kwin-report"));
}

KWinWindowCloser::~KWinWindowCloser() {
    reportThread_.quit();
    reportThread_.wait();
}

bool KWinWindowCloser::closeWindowsOf(const std::vector<pid_t>& pids) {
    std::vector<pid_t> wanted;
    std::copy_if(pids.begin(), pids.end(), std::back_inserter(wanted),
                 [](pid_t pid) { return pid > 0; });
    if (wanted.empty()) return false;
    if (!bus_.isConnected()) {
        failed(QStringLiteral("no session bus"));
        return false;
    }
    deadline_ = QDeadlineTimer(std::chrono::milliseconds(std::llround(timeout_ * 1000)));
    timedOut_ = false;
    // KWin may have restarted since the last request, so its presence is asked every time.
    const auto kwin = kwinOwner();
    const bool asked = kwin && !isPaused(*kwin) && runScript(wanted, *kwin);
    if (kwin && timedOut_) pauseFor(*kwin);
    return asked;
}

std::optional<QString> KWinWindowCloser::kwinOwner() {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    message << kwinService;
    const auto reply = call(message);
    if (!reply) {
        failed(QStringLiteral("the session bus did not answer in time"));
        return std::nullopt;
    }
    if (reply->type() == QDBusMessage::ReplyMessage) {
        const QString owner = reply->arguments().value(0).toString();
        if (isUniqueBusName(owner)) return owner;
    } else if (reply->errorName() != noOwnerError) {
        failed(reply->errorMessage());
    }
    return std::nullopt;
}

bool KWinWindowCloser::runScript(const std::vector<pid_t>& pids, const QString& kwin) {
    const QString self = bus_.baseService();
    if (!isUniqueBusName(self)) {
        failed(QStringLiteral("our bus connection has no usable name"));
        return false;
    }
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) {
        failed(QStringLiteral("no runtime folder for the script"));
        return false;
    }
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("yippyippcpu-XXXXXX.js")));
    const int call = static_cast<int>(++calls_);
    const QString reportPath =
        QStringLiteral("/io/github/yippyippcpu/KWinWindowCloser/report%1").arg(call);
    if (!writePrivately(file, script(pids, self, reportPath))) {
        failed(QStringLiteral("no script file could be written: ") + file.errorString());
        return false;
    }
    if (!reportThread_.isRunning()) reportThread_.start();
    auto* receiver = new ReportReceiver(kwin);
    receiver->moveToThread(&reportThread_);
    if (!bus_.registerVirtualObject(reportPath, receiver)) {
        receiver->deleteLater();
        failed(QStringLiteral("no object for KWin's report could be registered"));
        return false;
    }
    // Our own bus name keeps the plugin name apart from a crashed earlier run's leftovers.
    const QString pluginName =
        QStringLiteral("yippyippcpu-%1-%2-%3").arg(self.mid(1)).arg(pids.front()).arg(call);
    std::optional<int> count;
    const auto scriptID = loadScript(file.fileName(), pluginName);
    if (scriptID && run(*scriptID)) {
        count = receiver->wait(deadline_.remainingTime());
        if (!count) {
            timedOut_ = true;
            failed(QStringLiteral("KWin's script did not report in time"));
        }
    }
    // KWin may have loaded the script even when its answer came too late.
    unloadScript(pluginName);
    bus_.unregisterObject(reportPath);
    receiver->deleteLater();  // on its own thread, after any report it is taking
    return count.value_or(0) > 0;
}

std::optional<int> KWinWindowCloser::loadScript(const QString& filePath,
                                                const QString& pluginName) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kwinService, scriptingPath, scriptingInterface, QStringLiteral("loadScript"));
    message << filePath << pluginName;
    const auto reply = call(message);
    if (!reply || reply->type() != QDBusMessage::ReplyMessage) {
        failed(QStringLiteral("KWin did not load the script: ") +
               (reply ? reply->errorMessage() : QStringLiteral("no answer in time")));
        return std::nullopt;
    }
    bool isNumber = false;
    const int id = reply->arguments().value(0).toInt(&isNumber);
    if (!isNumber || id < 0) {
        failed(QStringLiteral("KWin refused the script"));
        return std::nullopt;
    }
    return id;
}

// Plasma 6 (and late Plasma 5) put a script's object under /Scripting, earlier KWin at the root.
bool KWinWindowCloser::run(int scriptID) {
    const QString paths[] = {QStringLiteral("/Scripting/Script%1").arg(scriptID),
                             QStringLiteral("/%1").arg(scriptID)};
    QString error = QStringLiteral("no answer in time");
    for (const QString& path : paths) {
        const auto reply = call(QDBusMessage::createMethodCall(kwinService, path, scriptInterface,
                                                               QStringLiteral("run")));
        if (!reply) break;
        if (reply->type() == QDBusMessage::ReplyMessage) return true;
        error = reply->errorMessage();
    }
    failed(QStringLiteral("KWin did not run the script: ") + error);
    return false;
}

// Nobody waits for this answer: KWin drops the script whether or not we listen.
void KWinWindowCloser::unloadScript(const QString& pluginName) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kwinService, scriptingPath, scriptingInterface, QStringLiteral("unloadScript"));
    message << pluginName;
    message.setAutoStartService(false);
    bus_.asyncCall(message);
}

// Blocks without turning the event loop, until the answer or the exchange's deadline. KWin is
// asked only while it runs: nothing here starts a service.
std::optional<QDBusMessage> KWinWindowCloser::call(QDBusMessage message) {
    const qint64 remaining = deadline_.remainingTime();
    if (remaining == 0) {
        timedOut_ = true;
        return std::nullopt;
    }
    message.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, static_cast<int>(remaining));
    if (reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
         reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Timeout"))) {
        timedOut_ = true;
        return std::nullopt;
    }
    return reply;
}

// A restarted KWin has a new unique name and is asked at once.
void KWinWindowCloser::pauseFor(const QString& kwin) {
    unresponsive_ = kwin;
    pauseEnd_ = clock_.uptime() + unresponsivePause;
}

bool KWinWindowCloser::isPaused(const QString& kwin) const {
    return kwin == unresponsive_ && clock_.uptime() < pauseEnd_;
}

void KWinWindowCloser::failed(const QString& reason) {
    if (failureLogged_) return;
    failureLogged_ = true;
    log_.error("windows could not be closed through KWin: " + reason.toStdString());
}

bool KWinWindowCloser::isUniqueBusName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^:[0-9]+\\.[0-9]+$"));
    return pattern.match(name).hasMatch();
}

QString KWinWindowCloser::script(const std::vector<pid_t>& pids, const QString& reportService,
                                 const QString& reportPath) {
    QStringList pidList;
    for (pid_t pid : pids) pidList << QString::number(pid);
    // Plasma 6 lists windows with windowList(), Plasma 5 with clientList(). Desktops, panels
    // and notifications are neither normal windows nor dialogs.
    return QStringLiteral(R"(// yippYippCPU: asks the windows of one app's processes to close.
(function () {
    var pids = [%1];
    var asked = 0;
    try {
        var windows = typeof workspace.windowList === "function" ? workspace.windowList()
                                                                 : workspace.clientList();
        for (var i = 0; i < windows.length; ++i) {
            var candidate = windows[i];
            if (pids.indexOf(candidate.pid) < 0 || !candidate.closeable) continue;
            if (!candidate.normalWindow && !candidate.dialog) continue;
            candidate.closeWindow();
            ++asked;
        }
    } catch (error) {
    }
    callDBus("%2", "%3", "%4", "%5", String(asked));
})();
)")
        .arg(pidList.join(QStringLiteral(", ")))
        .arg(reportService, reportPath, reportInterface, reportMethod);
}

}  // namespace yipp
