/*
 * Checks two guards around the running program: the lock that lets one instance run at a time, and
 * the turning of termination signals into a Qt signal. The lock tests use temporary folders and a
 * disconnected bus, so the lock file alone decides.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "app/desktop/session/quit_signals.hpp"
#include "app/desktop/session/single_instance.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

QDBusConnection noBus() {
    return QDBusConnection(QStringLiteral("no bus"));
}

TEST(SingleInstance, OnlyOneHolderUntilItLetsGo) {
    testing::FixtureTree folder;
    const QString path = QString::fromStdString(folder.path() + "/yipp.lock");
    auto first = SingleInstance::claim({path}, noBus());
    ASSERT_NE(first, nullptr);
    // A second claim fails even within the same process, so one test can play both instances.
    EXPECT_EQ(SingleInstance::claim({path}, noBus()), nullptr);
    first.reset();
    EXPECT_NE(SingleInstance::claim({path}, noBus()), nullptr);
}

TEST(SingleInstance, TheLockSitsWithTheSettingsWhateverTheRuntimeFolder) {
    testing::FixtureTree home;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path() + "/config"));
    std::vector<QString> paths;
    for (const char* runtime : {"/run/user/a", "/run/user/b"}) {
        qputenv("XDG_RUNTIME_DIR", runtime);
        paths.push_back(SingleInstance::defaultLockPath());
    }
    // Restored before the first check, so a failing one cannot leave later tests with the changed
    // folders.
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    EXPECT_EQ(paths[0], paths[1]);
    EXPECT_TRUE(paths[0].startsWith(QString::fromStdString(home.path() + "/config/yippYippCPU/")));
    EXPECT_TRUE(paths[0].contains(QString::number(::getuid()))) << "keyed by user";

    // The folder is made when missing.
    auto first = SingleInstance::claim({paths[0]}, noBus());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::claim({paths[0]}, noBus()), nullptr);
}

TEST(SingleInstance, NowhereToKeepTheLockStillRuns) {
    testing::FixtureTree folder;
    // A file stands where the lock's folder would have to be, so the folder cannot be made. claim
    // then still returns a holder, since null would mean that another instance is running.
    folder.write("blocker", "a file, not a folder");
    EXPECT_NE(
        SingleInstance::claim({QString::fromStdString(folder.path() + "/blocker/x.lock")}, noBus()),
        nullptr);
}

TEST(QuitSignals, ATerminationSignalBecomesAQuitRequest) {
    QuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.isInstalled());
    std::vector<int> received;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested,
                     [&](int number) { received.push_back(number); });
    // Each would end the test program at once if it were not caught.
    const std::vector<int> numbers{SIGTERM, SIGINT, SIGHUP};
    for (const int number : numbers) {
        // Signals are raised one at a time, each waiting until the count grows, so the order
        // received can be compared with the order sent.
        const std::size_t before = received.size();
        ::raise(number);
        ASSERT_TRUE(testing::spinUntil([&] { return received.size() > before; })) << number;
    }
    EXPECT_EQ(received, numbers);
}

}  // namespace
}  // namespace yipp
