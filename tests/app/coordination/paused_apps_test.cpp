/*
 * Checks that PausedApps mirrors what a PauseKeeper reports and emits changed only when the
 * content differs. listenTo() connects the two. Without a context the report is applied during the
 * pause or resume call itself; with one, it waits for the event loop and arrives in order.
 */
#include "app/coordination/paused_apps.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/entity_builders.hpp"
#include "tests/fakes/fake_pause_system.hpp"

namespace yipp {
namespace {

// The member order matters: the process holder takes the log's address, and the keeper uses both
// the holder and the state folder, so each is built before what needs it.
struct KeeperOverFakes {
    testing::FixtureTree state;
    std::vector<std::string> log;
    std::shared_ptr<testing::FakeProcessHolder> processes =
        std::make_shared<testing::FakeProcessHolder>(&log);
    PauseKeeper keeper{PauseControls{nullptr, nullptr, nullptr, nullptr, nullptr, processes},
                       PauseJournal(state.root(), 501), DesktopGuard{0, std::nullopt, {}, 501}};
    Entity hog = testing::appWithMembers("hog", {150, 20});
};

TEST(PausedApps, HoldsTheKeepersLastReportAndSaysWhenItChanged) {
    KeeperOverFakes fakes;
    auto apps = std::make_shared<PausedApps>();
    int changes = 0;
    QObject::connect(apps.get(), &PausedApps::changed, [&] { ++changes; });
    PausedApps::listenTo(fakes.keeper, apps);

    fakes.keeper.pause(fakes.hog, Date{900});
    EXPECT_TRUE(apps->contains(fakes.hog.key));
    EXPECT_EQ(apps->until(fakes.hog.key), Date{900});
    fakes.keeper.pause(fakes.hog, Date{900});  // the same again: no news
    EXPECT_EQ(changes, 1);

    fakes.keeper.resume(fakes.hog.key);
    EXPECT_FALSE(apps->any());
    EXPECT_EQ(apps->until(fakes.hog.key), std::nullopt);
    EXPECT_EQ(changes, 2);
}

TEST(PausedApps, WithAContextTheReportArrivesOnItsThreadInOrder) {
    KeeperOverFakes fakes;
    auto apps = std::make_shared<PausedApps>();
    QObject context;
    PausedApps::listenTo(fakes.keeper, apps, &context);
    fakes.keeper.pause(fakes.hog, std::nullopt);
    fakes.keeper.resume(fakes.hog.key);
    fakes.keeper.pause(fakes.hog, Date{60});
    EXPECT_FALSE(apps->any()) << "nothing arrives before the event loop runs";

    std::vector<std::optional<Date>> seen;
    QObject::connect(apps.get(), &PausedApps::changed, [&] {
        // until() gives nullopt both for a pause without an end and for an app that is not paused.
        // Date{-1} marks the second case so the two stay apart in the list.
        seen.push_back(apps->any() ? apps->until(fakes.hog.key) : std::optional<Date>(Date{-1}));
    });
    QCoreApplication::processEvents();
    // Three calls give three separate reports, not merged into the last: paused without end,
    // resumed, then paused until 60.
    EXPECT_EQ(seen, (std::vector<std::optional<Date>>{std::nullopt, Date{-1}, Date{60}}));
}

}  // namespace
}  // namespace yipp
