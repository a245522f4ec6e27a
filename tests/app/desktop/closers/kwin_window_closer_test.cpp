#include "app/desktop/closers/kwin_window_closer.hpp"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/manual_clock.hpp"
#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

constexpr double timeout = 10.0;      // seconds; never reached when the fake reports
constexpr double shortTimeout = 0.5;  // seconds; for the cases where it never reports
constexpr pid_t targetPid = 4242;

std::string joined(const QStringList& list) {
    return list.join(QStringLiteral(", ")).toStdString();
}

// How the fake KWin treats a script.
struct Behaviour {
    QString scriptPathPrefix = QStringLiteral("/Scripting/Script");  // Plasma 6; "/" for old KWin
    int windows = 1;                    // what the script reports as asked to close
    bool reports = true;                // false: the script never calls back
    bool reportsAfterRunReply = false;  // KWin 6 reports before run() answers, so both orders
};

// What the fake saw, copied out under its lock.
struct Seen {
    QStringList loaded;    // plugin names
    QStringList unloaded;  // plugin names
    QString scriptFile;
    bool privateFile = false;  // only its owner could read or write the file
    QString scriptText;
    int runs = 0;
};

// What KWin does for a script file, as far as the fake can tell without a JavaScript engine:
// it reads the file when run, finds the pid and the report target in the text, and calls the
// target with the count the test chose.
class FakeKWin;

class FakeScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")

public:
    FakeScript(FakeKWin& kwin, QString filePath) : kwin_(kwin), filePath_(std::move(filePath)) {}

public slots:
    void run();

private:
    FakeKWin& kwin_;
    QString filePath_;
};

// Runs on a thread of its own, as the real KWin is another process: the closer blocks the main
// thread while it waits for answers.
class FakeKWin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

public:
    FakeKWin(QDBusConnection connection, Behaviour chosen)
        : bus(std::move(connection)), behaviour_(std::move(chosen)) {}

    QDBusConnection bus;

    Seen seen() const {
        QMutexLocker lock(&mutex_);
        return seen_;
    }
    Behaviour behaviour() const {
        QMutexLocker lock(&mutex_);
        return behaviour_;
    }
    void setReports(bool reports) {
        QMutexLocker lock(&mutex_);
        behaviour_.reports = reports;
    }
    void sawRun(const QString& text) {
        QMutexLocker lock(&mutex_);
        ++seen_.runs;
        seen_.scriptText = text;
    }

public slots:
    int loadScript(const QString& filePath, const QString& pluginName) {
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        const int id = 7 + static_cast<int>(scripts_.size());
        scripts_.push_back(std::make_unique<FakeScript>(*this, filePath));
        bus.registerObject(behaviour().scriptPathPrefix + QString::number(id),
                           scripts_.back().get(), QDBusConnection::ExportAllSlots);
        QMutexLocker lock(&mutex_);
        seen_.loaded << pluginName;
        seen_.scriptFile = filePath;
        seen_.privateFile = QFile::exists(filePath) && (QFile::permissions(filePath) & others) == 0;
        return id;
    }
    bool unloadScript(const QString& pluginName) {
        QMutexLocker lock(&mutex_);
        seen_.unloaded << pluginName;
        return seen_.loaded.contains(pluginName);
    }

private:
    mutable QMutex mutex_;
    Behaviour behaviour_;
    Seen seen_;
    std::vector<std::unique_ptr<FakeScript>> scripts_;
};

void FakeScript::run() {
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString text = QString::fromUtf8(file.readAll());
    kwin_.sawRun(text);
    static const QRegularExpression pidLine(QString::fromLatin1(R"(var pids = \[([\d, ]+)\];)"));
    static const QRegularExpression report(
        QString::fromLatin1(R"re(callDBus\("([^"]+)", "([^"]+)", "([^"]+)", "([^"]+)")re"));
    const auto pid = pidLine.match(text);
    const auto target = report.match(text);
    const Behaviour behaviour = kwin_.behaviour();
    const QStringList pids = pid.captured(1).split(QStringLiteral(", "));
    if (!pid.hasMatch() || !pids.contains(QString::number(targetPid)) || !target.hasMatch() ||
        !behaviour.reports)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(target.captured(1), target.captured(2),
                                                       target.captured(3), target.captured(4));
    call << QString::number(behaviour.windows);
    if (behaviour.reportsAfterRunReply) {
        QTimer::singleShot(0, &kwin_, [bus = kwin_.bus, call] { bus.send(call); });
    } else {
        kwin_.bus.send(call);
    }
}

// The fake KWin on its thread, registered under KWin's name unless `named` is false.
class KWinOnItsThread {
public:
    KWinOnItsThread(QDBusConnection connection, Behaviour behaviour, bool named = true)
        : kwin(std::move(connection), std::move(behaviour)) {
        kwin.moveToThread(&thread_);
        thread_.start();
        registered = kwin.bus.registerObject(QStringLiteral("/Scripting"), &kwin,
                                             QDBusConnection::ExportAllSlots) &&
                     (!named || kwin.bus.registerService(QStringLiteral("org.kde.KWin")));
    }
    ~KWinOnItsThread() {
        thread_.quit();
        thread_.wait();
    }

    FakeKWin kwin;
    bool registered = false;

private:
    QThread thread_;
};

struct Case {
    const char* name;
    Behaviour behaviour;
    bool closed;
    std::string logFailure;
};

TEST(KWinWindowCloser, AsksKWinToCloseTheWindowsOfAnAppsProcessesInOneScript) {
    const Case cases[] = {
        {"windows found", {.windows = 2}, true, ""},
        {"windows found, reported after run() answered",
         {.windows = 1, .reportsAfterRunReply = true},
         true,
         ""},
        {"script objects at the root, as in older KWin",
         {.scriptPathPrefix = QStringLiteral("/"), .windows = 3},
         true,
         ""},
        {"no window of the process", {.windows = 0}, false, ""},
        {"no report in time",
         {.reports = false},
         false,
         "windows could not be closed through KWin: KWin's script did not report in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PrivateBus bus;
        ASSERT_TRUE(bus.isRunning());
        testing::ManualClock clock;
        KWinOnItsThread fake(bus.connect(QStringLiteral("fake-kwin")), c.behaviour);
        ASSERT_TRUE(fake.registered);
        auto sink = std::make_shared<testing::RecordingLogSink>();
        KWinWindowCloser closer(Logger(sink, "shell"), clock, bus.connect(QStringLiteral("closer")),
                                c.behaviour.reports ? timeout : shortTimeout);

        EXPECT_EQ(closer.closeWindowsOf({targetPid, 0, 4243}), c.closed);

        const Seen seen = fake.kwin.seen();
        ASSERT_EQ(seen.loaded.size(), 1);
        EXPECT_EQ(seen.runs, 1);
        EXPECT_TRUE(seen.privateFile);
        EXPECT_EQ(QFileInfo(seen.scriptFile).absolutePath(),
                  QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
        EXPECT_FALSE(QFile::exists(seen.scriptFile));
        EXPECT_TRUE(seen.scriptText.contains(QStringLiteral("var pids = [4242, 4243];")));
        EXPECT_TRUE(testing::spinUntil([&] { return !fake.kwin.seen().unloaded.isEmpty(); }));
        EXPECT_EQ(joined(fake.kwin.seen().unloaded), joined(seen.loaded));
        std::vector<std::string> logged;
        for (const auto& line : sink->lines) logged.push_back(line.message);
        EXPECT_EQ(logged, c.logFailure.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.logFailure});
    }
}

// The closer turns no event loop while it waits (it runs on a thread of its own): a timer due
// meanwhile on its thread fires only afterwards.
TEST(KWinWindowCloser, RunsNothingElseWhileItWaits) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    testing::ManualClock clock;
    KWinOnItsThread fake(bus.connect(QStringLiteral("fake-kwin")), {.reportsAfterRunReply = true});
    ASSERT_TRUE(fake.registered);
    KWinWindowCloser closer(Logger(nullptr, "shell"), clock, bus.connect(QStringLiteral("closer")),
                            timeout);
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });

    EXPECT_TRUE(closer.closeWindowsOf({targetPid}));
    EXPECT_FALSE(fired);
    EXPECT_TRUE(testing::spinUntil([&] { return fired; }));
}

// A KWin that let the time run out is not waited for again until the pause ends.
TEST(KWinWindowCloser, LeavesAKWinThatDidNotAnswerAloneForAWhile) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    testing::ManualClock clock;
    KWinOnItsThread fake(bus.connect(QStringLiteral("fake-kwin")), {.reports = false});
    ASSERT_TRUE(fake.registered);
    KWinWindowCloser closer(Logger(nullptr, "shell"), clock, bus.connect(QStringLiteral("closer")),
                            shortTimeout);

    EXPECT_FALSE(closer.closeWindowsOf({targetPid}));
    EXPECT_FALSE(closer.closeWindowsOf({targetPid}));
    EXPECT_EQ(fake.kwin.seen().loaded.size(), 1);

    fake.kwin.setReports(true);
    clock.advance(KWinWindowCloser::unresponsivePause - 0.5);
    EXPECT_FALSE(closer.closeWindowsOf({targetPid}));
    EXPECT_EQ(fake.kwin.seen().loaded.size(), 1);
    clock.advance(1.0);
    EXPECT_TRUE(closer.closeWindowsOf({targetPid}));
    EXPECT_EQ(fake.kwin.seen().loaded.size(), 2);
}

// On GNOME or sway nothing owns KWin's name: the closer answers false and sends no script.
TEST(KWinWindowCloser, WithoutKWinSendsNothing) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    testing::ManualClock clock;
    // Its objects are there, but not its name.
    KWinOnItsThread fake(bus.connect(QStringLiteral("not-kwin")), {}, false);
    ASSERT_TRUE(fake.registered);
    auto sink = std::make_shared<testing::RecordingLogSink>();
    KWinWindowCloser closer(Logger(sink, "shell"), clock, bus.connect(QStringLiteral("closer")),
                            timeout);

    EXPECT_FALSE(closer.closeWindowsOf({targetPid}));
    EXPECT_FALSE(closer.closeWindowsOf({targetPid}));

    EXPECT_TRUE(fake.kwin.seen().loaded.isEmpty());
    EXPECT_TRUE(sink->lines.empty());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// A failure is logged once, however many requests fail after it.
TEST(KWinWindowCloser, WithoutASessionBusLogsOnce) {
    testing::ManualClock clock;
    auto sink = std::make_shared<testing::RecordingLogSink>();
    KWinWindowCloser closer(Logger(sink, "shell"), clock,
                            QDBusConnection(QStringLiteral("yipp-no-bus")), timeout);
    EXPECT_FALSE(closer.closeWindowsOf({targetPid}));
    EXPECT_FALSE(closer.closeWindowsOf({targetPid}));
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines[0].level, LogLevel::error);
}

// The fake cannot run the script, so what KWin would do with it is read from the text: only
// the app's processes' closeable normal windows and dialogs, on Plasma 6 and Plasma 5 alike, and
// a report whatever happened.
TEST(KWinWindowCloser, ScriptClosesOnlyTheProcesssCloseableWindows) {
    const QString text = KWinWindowCloser::script({4242, 4343}, QStringLiteral(":1.17"),
                                                  QStringLiteral("/io/github/yippyippcpu/report3"));
    for (const char* part : {
             "var pids = [4242, 4343];",
             "pids.indexOf(candidate.pid) < 0 || !candidate.closeable",
             "!candidate.normalWindow && !candidate.dialog",
             "typeof workspace.windowList === \"function\" ? workspace.windowList()",
             ": workspace.clientList()",
             "candidate.closeWindow();",
             "callDBus(\":1.17\", \"/io/github/yippyippcpu/report3\", "
             "\"io.github.yippyippcpu.KWinWindowCloser\", \"windowsAsked\", String(asked));",
         }) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    }
    EXPECT_EQ(text.count(QStringLiteral("4242")), 1);
    // The report comes after the try block, so a script error still answers.
    EXPECT_GT(text.indexOf(QStringLiteral("callDBus")), text.indexOf(QStringLiteral("catch")));
}

// Runs the script in node against a stand-in for KWin's workspace: every window of the
// app's processes and of others, in the shapes KWin gives them, and the report it sends.
QJsonObject runScriptInNode(const QString& workspace) {
    const QString harness =
        QStringLiteral(R"js(
function makeWindow(pid, kind) {
    return {
        pid: pid, kind: kind, closed: false,
        closeable: kind !== "fixed",
        normalWindow: kind === "normal" || kind === "fixed",
        dialog: kind === "dialog",
        closeWindow: function () { this.closed = true; }
    };
}
var windows = [makeWindow(4242, "normal"), makeWindow(4242, "dialog"), makeWindow(4242, "fixed"),
               makeWindow(4242, "dock"), makeWindow(4242, "desktop"),
               makeWindow(4242, "notification"), makeWindow(424, "normal"),
               makeWindow(42420, "normal"), makeWindow(4343, "normal")];
var workspace = %1;
var report = null;
function callDBus() { report = Array.prototype.slice.call(arguments); }
%2
console.log(JSON.stringify({
    closed: windows.filter(function (w) { return w.closed; })
                   .map(function (w) { return w.pid + " " + w.kind; }),
    report: report
}));
)js")
            .arg(workspace, KWinWindowCloser::script({targetPid, 4343}, QStringLiteral(":1.17"),
                                                     QStringLiteral("/report3")));
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-")});
    if (!node.waitForStarted(30000)) return {};
    node.write(harness.toUtf8());
    node.closeWriteChannel();
    if (!node.waitForFinished(30000) || node.exitCode() != 0) return {};
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

// What the fake cannot do: run the script. Plasma 6 lists windows with windowList(), Plasma 5
// with clientList(); a workspace that offers neither still gets a report.
TEST(KWinWindowCloser, ScriptRunsOnPlasma6AndPlasma5) {
    const QStringList asked{QStringLiteral("4242 normal"), QStringLiteral("4242 dialog"),
                            QStringLiteral("4343 normal")};
    const struct {
        const char* name;
        const char* workspace;
        QStringList closed;
    } cases[] = {
        {"Plasma 6", "{ windowList: function () { return windows; } }", asked},
        {"Plasma 5", "{ clientList: function () { return windows; } }", asked},
        {"neither", "{}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject result = runScriptInNode(QString::fromLatin1(c.workspace));
        ASSERT_FALSE(result.isEmpty()) << "node ran the script";
        EXPECT_EQ(joined(result[QStringLiteral("closed")].toVariant().toStringList()),
                  joined(c.closed));
        EXPECT_EQ(joined(result[QStringLiteral("report")].toVariant().toStringList()),
                  joined({QStringLiteral(":1.17"), QStringLiteral("/report3"),
                          KWinWindowCloser::reportInterface, KWinWindowCloser::reportMethod,
                          QString::number(c.closed.size())}));
    }
}

TEST(KWinWindowCloser, AcceptsOnlyUniqueBusNames) {
    const struct {
        const char* name;
        bool unique;
    } cases[] = {
        {":1.42", true},    {":12.7", true},    {"org.kde.KWin", false},
        {":1.42\"", false}, {":1.42.3", false}, {":.1", false},
        {"", false},        {":1.", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KWinWindowCloser::isUniqueBusName(QString::fromLatin1(c.name)), c.unique)
            << c.name;
    }
}

}  // namespace
}  // namespace yipp

#include "kwin_window_closer_test.moc"
