// The popover's line about what the dog resumed at start of an earlier run's pauses.
#include "app/popover/leftover_notice_line.hpp"

#include <gtest/gtest.h>

#include <QLayout>
#include <QToolButton>

#include "tests/app/popover/popover_rig.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/fake_async_pauser.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::PopoverRig;

// The keeper gets default PauseControls, and its journal is rooted in the test's own FixtureTree.
// What a start resumed comes from the fake's `leftovers`, which a test fills in before it starts
// the rig.
std::shared_ptr<testing::FakeAsyncPauser> pauserOver(const testing::FixtureTree& state) {
    return std::make_shared<testing::FakeAsyncPauser>(
        PauseKeeper(PauseControls{}, PauseJournal(state.root(), PopoverRig::user),
                    DesktopGuard{0, std::nullopt, {}, PopoverRig::user}));
}

// A line that doesn't exist and one that is hidden both count as no notice. isHidden() tells
// whether the line itself was hidden, so the answer doesn't depend on its parents being on screen.
const LeftoverNoticeLine* noticeLine(const PopoverView& view) {
    const auto* line = view.findChild<LeftoverNoticeLine*>();
    return line && !line->isHidden() ? line : nullptr;
}

TEST(PopoverLeftovers, SaysWhatAStartResumedAboveTheListUntilDismissed) {
    testing::FixtureTree state;
    auto pauser = pauserOver(state);
    Entity firefox = app("org.mozilla.firefox", 1);
    firefox.displayName = "Firefox";
    // Firefox is in the list of resumed apps, the second key in the list of those that couldn't be
    // resumed. The newline in that key tests that a name can't split the notice.
    pauser->leftovers = LeftoverResume{{firefox.key}, {EntityKey::app("Evil\nName")}, {}, {}};
    PopoverRig popover(pauser);
    // The failed app must also be among the paused ones, to match the notice's claim that it still
    // is and has a row.
    popover.rig.pausedApps->take({{EntityKey::app("Evil\nName"), std::nullopt}});
    popover.start({firefox}, MachineState::calm(2, testing::eightGiB));
    PopoverView& view = popover.open();
    popover.settle();

    const LeftoverNoticeLine* line = noticeLine(view);
    ASSERT_NE(line, nullptr);
    // Only the text before and after the odd name is compared, so how its newline gets replaced is
    // left open.
    EXPECT_TRUE(line->text().startsWith(
        QStringLiteral("Resumed Firefox, paused before the dog last stopped. Couldn't resume ")));
    EXPECT_TRUE(
        line->text().endsWith(QStringLiteral("; it's still paused. Resume it from its row.")));
    EXPECT_FALSE(line->text().contains(QLatin1Char('\n'))) << "a name cannot break the line";
    EXPECT_EQ(view.listArea().layout()->indexOf(const_cast<LeftoverNoticeLine*>(line)), 1)
        << "under the kill notice, above the list";

    line->dismissButton().click();
    popover.settle();
    EXPECT_EQ(noticeLine(view), nullptr);
    // Dismissing has to clear the notice in the shared pause state as well as hide the widget, or
    // the next opening would bring it back.
    EXPECT_FALSE(popover.rig.pauses->leftoverNotice());
    popover.open();
    popover.settle();
    EXPECT_EQ(noticeLine(*popover.view), nullptr) << "nor on the next opening";
}

// The fake's `leftovers` stays at its default here, so even a pauser that is present must not
// produce an empty notice.
TEST(PopoverLeftovers, NothingShowsWhenTheStartFoundNothing) {
    testing::FixtureTree state;
    PopoverRig popover(pauserOver(state));
    popover.start({app("calm", 1)}, MachineState::calm(2, testing::eightGiB));
    PopoverView& view = popover.open();
    popover.settle();
    EXPECT_EQ(noticeLine(view), nullptr);
}

}  // namespace
}  // namespace yipp
