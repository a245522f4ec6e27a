#include "app/desktop/kwin_window_closer.hpp"

#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <utility>

namespace yipp {
namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");
const QString noOwnerError = QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");

// The script's report, taken only from the KWin instance the script was sent to.
class ReportReceiver : public QDBusVirtualObject {
public:
    explicit ReportReceiver(QString kwin) : kwin_(std::move(kwin)) {}

    std::optional<int> count;  // windows asked to close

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
        if (!count) count = std::max(reported, 0);
        connection.send(message.createReply());
        return true;
    }

private:
    QString kwin_;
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

KWinWindowCloser::KWinWindowCloser(Logger log, Timers& timers, QDBusConnection bus, double timeout,
                                   QObject* parent)
    : QObject(parent),
      log_(std::move(log)),
      timers_(timers),
      bus_(std::move(bus)),
      timeout_(timeout) {}

KWinWindowCloser::~KWinWindowCloser() {
    if (pauseEnd_) timers_.cancel(*pauseEnd_);
}

bool KWinWindowCloser::closeWindowsOf(pid_t pid) {
    // A second request while one waits (from a timer, say) gets SIGTERM rather than a nested
    // exchange.
    if (pid <= 0 || busy_) return false;
    if (!bus_.isConnected()) {
        failed(QStringLiteral("no session bus"));
        return false;
    }
    busy_ = true;
    expired_ = false;
    const TimerID deadline = timers_.schedule(timeout_, 0, [this] { expired_ = true; });
    // KWin may have restarted since the last request, so its presence is asked every time.
    const auto kwin = kwinOwner();
    const bool asked = kwin && *kwin != unresponsive_ && runScript(pid, *kwin);
    if (kwin && expired_) pauseFor(*kwin);
    timers_.cancel(deadline);
    busy_ = false;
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

bool KWinWindowCloser::runScript(pid_t pid, const QString& kwin) {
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
    if (!writePrivately(file, script(pid, self, reportPath))) {
        failed(QStringLiteral("no script file could be written: ") + file.errorString());
        return false;
    }
    ReportReceiver receiver(kwin);
    if (!bus_.registerVirtualObject(reportPath, &receiver)) {
        failed(QStringLiteral("no object for KWin's report could be registered"));
        return false;
    }
    // Our own bus name keeps the plugin name apart from a crashed earlier run's leftovers.
    const QString pluginName =
        QStringLiteral("yippyippcpu-%1-%2-%3").arg(self.mid(1)).arg(pid).arg(call);
    const auto scriptID = loadScript(file.fileName(), pluginName);
    if (scriptID && run(*scriptID)) {
        waitUntil([&receiver] { return receiver.count.has_value(); });
        if (!receiver.count) failed(QStringLiteral("KWin's script did not report in time"));
    }
    // KWin may have loaded the script even when its answer came too late.
    unloadScript(pluginName);
    bus_.unregisterObject(reportPath);
    return receiver.count.value_or(0) > 0;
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
    bus_.asyncCall(message);
}

std::optional<QDBusMessage> KWinWindowCloser::call(const QDBusMessage& message) {
    QDBusPendingCallWatcher watcher(bus_.asyncCall(message));
    bool finished = false;
    connect(&watcher, &QDBusPendingCallWatcher::finished, this, [&finished] { finished = true; });
    waitUntil([&finished] { return finished; });
    if (!finished) return std::nullopt;
    return watcher.reply();
}

// Handles timers and bus traffic, but no input, until `done` holds or the time is up.
void KWinWindowCloser::waitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    while (!done() && !expired_)
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

// A restarted KWin has a new unique name and is asked at once.
void KWinWindowCloser::pauseFor(const QString& kwin) {
    unresponsive_ = kwin;
    if (pauseEnd_) timers_.cancel(*pauseEnd_);
    pauseEnd_ = timers_.schedule(unresponsivePause, 1.0, [this] {
        unresponsive_.clear();
        pauseEnd_.reset();
    });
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

QString KWinWindowCloser::script(pid_t pid, const QString& reportService,
                                 const QString& reportPath) {
    // Plasma 6 lists windows with windowList(), Plasma 5 with clientList(). Desktops, panels
    // and notifications are neither normal windows nor dialogs.
    return QStringLiteral(R"(// yippYippCPU: asks the windows of one process to close.
(function () {
    var pid = %1;
    var asked = 0;
    try {
        var windows = typeof workspace.windowList === "function" ? workspace.windowList()
                                                                 : workspace.clientList();
        for (var i = 0; i < windows.length; ++i) {
            var candidate = windows[i];
            if (candidate.pid !== pid || !candidate.closeable) continue;
            if (!candidate.normalWindow && !candidate.dialog) continue;
            candidate.closeWindow();
            ++asked;
        }
    } catch (error) {
    }
    callDBus("%2", "%3", "%4", "%5", String(asked));
})();
)")
        .arg(pid)
        .arg(reportService, reportPath, reportInterface, reportMethod);
}

}  // namespace yipp
