#include <gtest/gtest.h>
#include <signal.h>

#include "app/desktop/quit_signals.hpp"
#include "app/desktop/single_instance.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

TEST(SingleInstance, OnlyOneHolderUntilItLetsGo) {
    testing::FixtureTree folder;
    const QString path = QString::fromStdString(folder.path() + "/yipp.lock");
    auto first = SingleInstance::claim(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::claim(path), nullptr);
    first.reset();
    EXPECT_NE(SingleInstance::claim(path), nullptr);
}

TEST(QuitSignals, ATerminationSignalBecomesAQuitRequest) {
    QuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.isInstalled());
    std::vector<int> received;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested,
                     [&](int number) { received.push_back(number); });
    ::raise(SIGTERM);
    ASSERT_TRUE(testing::spinUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM}));
}

}  // namespace
}  // namespace yipp
