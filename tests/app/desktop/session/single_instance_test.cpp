/*
 * Checks how two signs of a running copy, a held lock file and a name on the session bus, decide
 * whether a claim succeeds. The fixture pairs a lock path that cannot be created with one that
 * can, and offers a connection to no bus, so a test can rule out one sign and watch the other. A
 * null claim means somebody else was found.
 */
#include "app/desktop/session/single_instance.hpp"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <fstream>

#include "app/desktop/session/resource_paths.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // A config folder that cannot be made: its parent is a plain file (root writes anywhere
    // else).
    QString unwritableLock() {
        std::ofstream(folder.filePath(QStringLiteral("config")).toStdString()) << "a file";
        return folder.filePath(QStringLiteral("config/yippYippCPU/instance.lock"));
    }
    QString runtimeLock() const {
        return folder.filePath(QStringLiteral("runtime/yippYippCPU/instance.lock"));
    }
    // A name no connection was ever opened under gives a disconnected QDBusConnection, so the
    // locks alone decide.
    QDBusConnection noBus() const { return QDBusConnection(QStringLiteral("no bus")); }
};

TEST_F(SingleInstanceTest, TheRuntimeLockHoldsWhenTheConfigFolderCannotBeWritten) {
    const QStringList locks{unwritableLock(), runtimeLock()};
    auto first = SingleInstance::claim(locks, noBus());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::claim(locks, noBus()), nullptr);
    first.reset();
    EXPECT_NE(SingleInstance::claim(locks, noBus()), nullptr) << "released with the first";
}

TEST_F(SingleInstanceTest, NoLockAnywhereStillRuns) {
    EXPECT_NE(SingleInstance::claim({unwritableLock()}, noBus()), nullptr);
}

TEST_F(SingleInstanceTest, ADogOnTheSessionBusKeepsASecondOneOut) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection running = bus.connect(QStringLiteral("running dog"));
    QDBusConnection starting = bus.connect(QStringLiteral("starting dog"));
    // The claim is a temporary that dies with this statement, so it cannot be what refuses the
    // next one.
    EXPECT_NE(SingleInstance::claim({unwritableLock()}, starting), nullptr) << "nobody there";

    ASSERT_TRUE(running.registerService(QString::fromLatin1(applicationId)));
    EXPECT_EQ(SingleInstance::claim({unwritableLock()}, starting), nullptr);
}

TEST_F(SingleInstanceTest, TheRuntimeLockSitsInTheRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    const QStringList paths = SingleInstance::defaultLockPaths();
    qputenv("XDG_RUNTIME_DIR", "relative");
    const auto relative = SingleInstance::runtimeLockPath();
    // Put back before the first ASSERT, which would leave the test early and let the changed
    // folder reach later tests.
    qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0], SingleInstance::defaultLockPath());
    EXPECT_TRUE(paths[1].startsWith(QStringLiteral("/run/user/4242/yippYippCPU/")));
    EXPECT_EQ(relative, std::nullopt);
}

}  // namespace
}  // namespace yipp
