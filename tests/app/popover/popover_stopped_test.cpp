// The popover's line about the system's last kill and its "Recently stopped" section.
#include <gtest/gtest.h>

#include <QLayout>
#include <QToolButton>

#include "app/popover/stopped_views.hpp"
#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::PopoverRig;

// One name serves as both the entity key and the shown name. A memory of 0 makes the notice leave
// the amount out, which the second test relies on.
KillReport killed(const std::string& name, uint64_t memory) {
    KillReport report;
    report.entity = EntityKey::app(name);
    report.displayName = name;
    report.memoryBytes = memory;
    return report;
}

TEST(PopoverStopped, ShowsTheKillAtTheTopUntilDismissedAndListsTheDay) {
    PopoverRig popover;
    popover.start({app("calm", 1)}, MachineState::calm(2, testing::eightGiB));
    PopoverView& view = popover.open();
    popover.settle();
    EXPECT_EQ(view.stoppedNoticeText(), QString());
    EXPECT_TRUE(view.recentlyStoppedRows().isEmpty()) << "no section before any kill";

    // 2,040,109,466 bytes divided by 1024³ come to 1.9, hence "1.9 GB" below. The default report
    // beside it has no name and no amount, so its row reads "Something" with a bare time.
    popover.rig.sampler->snapshot.kills = {killed("Firefox", 2'040'109'466), KillReport{}};
    popover.advance(5);
    // Emptied once sampled, so that a later sample does not carry the same two kills again.
    popover.rig.sampler->snapshot.kills.clear();
    EXPECT_EQ(view.stoppedNoticeText(),
              QStringLiteral("The system stopped Firefox at 06:13 to free memory (1.9 GB)"));
    // The report that came last in the sample is listed first, while the notice names Firefox, the
    // one with a name and an amount.
    EXPECT_EQ(view.recentlyStoppedRows(),
              (QStringList{QStringLiteral("Something  06:13"),
                           QStringLiteral("Firefox  06:13 \u00b7 1.9 GB")}));
    EXPECT_EQ(view.listArea().layout()->indexOf(&view.stoppedNotice()), 0)
        << "the line sits above the list";

    view.stoppedNotice().dismissButton().click();
    popover.settle();
    EXPECT_EQ(view.stoppedNoticeText(), QString());
    // The dismissal has to reach the stored notice as well as the label, or a later refresh could
    // bring the line back.
    EXPECT_FALSE(popover.rig.kills->stoppedNotice());
    EXPECT_EQ(view.recentlyStoppedRows().size(), 2) << "the day's list stays";

    popover.open();
    popover.settle();
    EXPECT_EQ(popover.view->recentlyStoppedRows().size(), 2) << "and shows on the next opening";
}

TEST(PopoverStopped, ANameCannotBreakTheLine) {
    PopoverRig popover;
    popover.start({app("calm", 1)}, MachineState::calm(2, testing::eightGiB));
    PopoverView& view = popover.open();
    popover.rig.sampler->snapshot.kills = {killed("Evil\nName", 0)};
    popover.advance(5);
    EXPECT_FALSE(view.stoppedNoticeText().contains(QLatin1Char('\n')));
    EXPECT_TRUE(view.stoppedNoticeText().startsWith(QStringLiteral("The system stopped Evil")));
    // With 0 bytes the sentence ends here, with no zero amount in brackets.
    EXPECT_TRUE(view.stoppedNoticeText().endsWith(QStringLiteral("at 06:13 to free memory")));
}

}  // namespace
}  // namespace yipp
