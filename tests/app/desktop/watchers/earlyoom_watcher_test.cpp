#include "app/desktop/watchers/earlyoom_watcher.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QList>
#include <QPair>
#include <map>

#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

constexpr const char* interface = "net.nuetzlich.SystemNotifications";

QDBusMessage notification(const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(
        QStringLiteral("/"), QString::fromLatin1(interface), QStringLiteral("Notify"));
    message.setArguments(arguments);
    return message;
}

// Every pid is gone unless listed as running.
class ListedPids : public PidFateSource {
public:
    PidNow now(int32_t pid) override {
        const auto found = running.find(pid);
        return found == running.end() ? PidNow{} : PidNow{PidFate::running, found->second};
    }
    std::map<int32_t, uint64_t> running;  // pid → start ticks
};

class EarlyoomWatcherTest : public ::testing::Test {
protected:
    testing::PrivateBus bus{QString(), testing::PrivateBus::Users::any};
    std::shared_ptr<ListedPids> pids = std::make_shared<ListedPids>();
    std::shared_ptr<testing::RecordingLogSink> log = std::make_shared<testing::RecordingLogSink>();
    std::map<int32_t, uint64_t> known;  // what the dog saw
    QList<QPair<qint32, QString>> killed;

    std::unique_ptr<EarlyoomWatcher> makeWatcher() {
        auto watcher = std::make_unique<EarlyoomWatcher>(
            Logger(log, "kills"), pids,
            [this](int32_t pid) -> std::optional<uint64_t> {
                const auto found = known.find(pid);
                if (found == known.end()) return std::nullopt;
                return found->second;
            },
            bus.connect(QStringLiteral("earlyoom-watcher")));
        QObject::connect(watcher.get(), &EarlyoomWatcher::processKilled,
                         [this](qint32 pid, const QString& name) {
                             killed.append({pid, name});
                         });
        return watcher;
    }
    bool heard(qint32 pid) {
        return testing::spinUntil([&] { return !killed.isEmpty() && killed.last().first == pid; });
    }
};

TEST_F(EarlyoomWatcherTest, HearsTheKillsEarlyoomAnnouncesAndNothingElse) {
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection earlyoom = bus.connect(QStringLiteral("fake-earlyoom"));
    const auto watcher = makeWatcher();

    // Another service's notice through the same relay, then both of earlyoom's forms.
    earlyoom.send(notification({QStringLiteral("Disk problem"), QStringLiteral("/dev/sda")}));
    earlyoom.send(notification({QStringLiteral("earlyoom"),
                                QStringLiteral("Low memory! Killing process 4711 firefox-esr")}));
    earlyoom.send(notification({QStringLiteral("Low memory! Killing process 802 Web Content")}));
    earlyoom.send(notification({42}));
    earlyoom.send(
        notification({QStringLiteral("earlyoom"), QStringLiteral("Killing process 9 tail")}));
    // Signals of one sender arrive in order: once the last is in, the others were heard.
    ASSERT_TRUE(heard(9));
    EXPECT_EQ(killed, (QList<QPair<qint32, QString>>{{4711, QStringLiteral("firefox-esr")},
                                                     {802, QStringLiteral("Web Content")},
                                                     {9, QStringLiteral("tail")}}));
}

TEST_F(EarlyoomWatcherTest, AKillOfAProcessThatRunsOnIsNotBelieved) {
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection earlyoom = bus.connect(QStringLiteral("fake-earlyoom"));
    const auto watcher = makeWatcher();
    pids->running = {{32, 500}, {33, 900}};
    known = {{32, 500}, {33, 800}};  // 33 now belongs to a newcomer

    earlyoom.send(notification({QStringLiteral("Low memory! Killing process 32 firefox")}));
    earlyoom.send(notification({QStringLiteral("Low memory! Killing process 33 cc1")}));
    ASSERT_TRUE(heard(33));
    EXPECT_EQ(killed, (QList<QPair<qint32, QString>>{{33, QStringLiteral("cc1")}}));
    ASSERT_FALSE(log->lines.empty());
    EXPECT_EQ(log->lines[0].message,
              "ignored a kill announcement of pid 32 from user 0, which still runs");
}

// The system bus's usual policy lets anyone send the announcement; only root's counts.
TEST_F(EarlyoomWatcherTest, AnAnnouncementFromAnotherUserIsIgnored) {
    ASSERT_TRUE(bus.isRunning());
    if (::geteuid() != 0) GTEST_SKIP() << "sending as another user needs root";
    QDBusConnection earlyoom = bus.connect(QStringLiteral("fake-earlyoom"));
    const auto watcher = makeWatcher();

    // A round trip on the watcher's connection: the bus has its match rule before the sender,
    // in a process of its own, starts.
    (void)bus.connect(QStringLiteral("earlyoom-watcher"))
        .interface()
        ->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    const QByteArray address = bus.address().toUtf8();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
        // Through the session bus's variable: dbus-send registers on a bus it finds there.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
        ::execlp("dbus-send", "dbus-send", "--session", "--type=signal", "/",
                 "net.nuetzlich.SystemNotifications.Notify",
                 "string:Low memory! Killing process 32 firefox", static_cast<char*>(nullptr));
        ::_exit(3);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the foreign sender got through";

    // The sender may have left the bus before it is asked about; unknown counts as not root.
    ASSERT_TRUE(testing::spinUntil([&] { return !log->lines.empty() || !killed.isEmpty(); }));
    ASSERT_FALSE(log->lines.empty());
    EXPECT_TRUE(log->lines[0].message.starts_with("ignored a kill announcement of pid 32 from "))
        << log->lines[0].message;
    EXPECT_TRUE(killed.isEmpty());
}

}  // namespace
}  // namespace yipp
