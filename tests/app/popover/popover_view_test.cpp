// The popover's switches and footer, and names that try to break the layout.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "app/widgets/wrapping_label.hpp"
#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::PopoverRig;

MachineState calm() {
    return MachineState::calm(2, testing::eightGiB);
}

// Action texts in menu order. Comparing the whole list also catches an entry too many or a wrong
// order, which the index-based triggers below depend on.
std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions()) result.push_back(action->text().toStdString());
    return result;
}

TEST(PopoverFooter, PausesResumesMutesAndOpensSettings) {
    PopoverRig popover;
    popover.start({app("calm", 1)}, calm());
    PopoverView& view = popover.open();

    // The signal is sent by hand because the menu is not really popped up. Its entries depend on
    // whether a pause is running, so the test announces each opening before it reads or triggers
    // them.
    emit view.offDutyMenu().aboutToShow();
    ASSERT_EQ(titles(view.offDutyMenu()),
              (std::vector<std::string>{"Pause for 30 minutes", "Pause for 1 hour",
                                        "Pause until I resume"}));
    // Index 1 is "Pause for 1 hour", so the pause must end 3600 s after the manual clock's present
    // time. That clock stands still here, which makes an exact comparison possible.
    view.offDutyMenu().actions()[1]->trigger();
    EXPECT_EQ(popover.rig.settings->pausedUntil(), popover.rig.clock.now().adding(3600));
    popover.settle();
    EXPECT_EQ(popover.headline(), "Off duty. Not even sniffing.") << "re-evaluated at once";

    // While paused, the same menu shrinks to a single entry, so index 0 now means resume instead
    // of the 30-minute pause.
    emit view.offDutyMenu().aboutToShow();
    ASSERT_EQ(titles(view.offDutyMenu()), (std::vector<std::string>{"Resume watching"}));
    view.offDutyMenu().actions()[0]->trigger();
    EXPECT_FALSE(popover.rig.settings->pausedUntil());

    // The pause choices have to be back before index 2 is used: in the one-entry menu that index
    // would be out of range.
    emit view.offDutyMenu().aboutToShow();
    view.offDutyMenu().actions()[2]->trigger();
    // An open-ended pause is stored as a date in the far future, not as an empty value, because an
    // empty pausedUntil means watching.
    EXPECT_EQ(popover.rig.settings->pausedUntil(), Date::distantFuture());

    // The accessible name tells what a click will do, not the present state: "Mute bark" while the
    // sound is on, "Unmute bark" once it is muted.
    EXPECT_EQ(view.muteButton().accessibleName(), "Mute bark");
    view.muteButton().click();
    popover.settle();
    EXPECT_TRUE(popover.rig.settings->soundMuted());
    EXPECT_EQ(view.muteButton().accessibleName(), "Unmute bark");
    view.muteButton().click();
    popover.settle();
    EXPECT_FALSE(popover.rig.settings->soundMuted());

    view.settingsButton().click();
    EXPECT_EQ(popover.settingsOpened, 1);
    EXPECT_EQ(view.settingsButton().text(), "Settings\u2026");
    EXPECT_EQ(view.offDutyButton().text(), "Pause");
}

TEST(PopoverFooter, AMuteThatCannotBeSavedFlipsBackAndSaysSo) {
    PopoverRig popover;
    popover.start({app("calm", 1)}, calm());
    PopoverView& view = popover.open();
    EXPECT_TRUE(view.saveProblem().isHidden());

    // From here on the store refuses writes, so the click below asks for a mute that does not
    // stick.
    popover.rig.defaults->setFailing(true);  // a read-only settings folder
    view.muteButton().click();
    popover.settle();
    EXPECT_FALSE(popover.rig.settings->soundMuted());
    EXPECT_EQ(view.muteButton().accessibleName(), "Mute bark") << "shows what is stored";
    EXPECT_FALSE(view.saveProblem().isHidden());
    EXPECT_EQ(view.saveProblem().text(), "Settings can\u2019t be saved.");

    // The next successful save must also take the message down. The click mutes instead of
    // unmuting, since the failed attempt left the stored value false.
    popover.rig.defaults->setFailing(false);
    view.muteButton().click();
    popover.settle();
    EXPECT_TRUE(popover.rig.settings->soundMuted());
    EXPECT_TRUE(view.saveProblem().isHidden());
}

TEST(PopoverSortSwitch, ShowsOnlyInListModeAndResortsAtOnce) {
    PopoverRig popover;
    // Room for more rows than there are apps, so that no app drops off the list whichever way it
    // is sorted.
    popover.rig.settings->setRowsShown(10);
    // Each of the three apps leads in one resource: busy with 40% CPU, big with 900,000,000 bytes
    // and digger with 30 MB/s. A wrong sort key therefore puts a different name first.
    Entity digger = app("digger", 2, 50);
    digger.diskBytesPerSecond = 30e6;
    popover.start({app("busy", 40, 100), app("big", 1, 900'000'000), digger}, calm());
    PopoverView& view = popover.open();
    EXPECT_TRUE(view.sortSwitchShown());
    EXPECT_TRUE(view.sortButton(SortResource::cpu).isChecked());
    EXPECT_EQ(view.rowKeys().front(), EntityKey::app("busy"));

    struct Case {
        SortResource sort;
        const char* title;
        std::string first;
    };
    // CPU comes last because the switch starts there: each click then makes a real change, and the
    // last one proves that the way back works.
    const Case cases[] = {
        {SortResource::memory, "Memory", "big"},
        {SortResource::disk, "Disk", "digger"},
        {SortResource::cpu, "CPU", "busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(view.sortButton(c.sort).text(), c.title);
        view.sortButton(c.sort).click();
        popover.settle();
        EXPECT_EQ(popover.rig.coordinator->sortResource(), c.sort);
        EXPECT_EQ(view.rowKeys().front(), EntityKey::app(c.first));
        // Exactly the clicked button may be checked, so the others are tested for having let go.
        for (const SortResource other : allSortResources)
            EXPECT_EQ(view.sortButton(other).isChecked(), other == c.sort);
    }

    popover.rig.coordinator->setPopoverMode(PopoverMode::alert);
    popover.settle();
    EXPECT_FALSE(view.sortSwitchShown());
}

// Names come from other programs: none of these may wrap a row, widen the panel or reorder
// the text around them.
TEST(PopoverBadNames, StayOnOneLineElidedWithinTheirRow) {
    struct Case {
        const char* label;
        std::string name;
        QString shownAs;  // before elision
    };
    // 600 wide letters cannot fit a 380-pixel panel, so this name must be elided in the row and
    // shortened in the headline.
    const std::string longName(600, 'W');
    // The override U+202E is dropped, while the Arabic letters stay. In the control case the tab
    // turns into a plain space, and the newline, 0x01 and 0x7F each become U+FFFD. The two invalid
    // bytes 0xFF and 0xFE give two replacement characters, not one.
    const Case cases[] = {
        {"empty", "", ""},
        {"very long", longName, QString::fromStdString(longName)},
        {"right to left with an override",
         "\u202E\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
         QString::fromUtf8(
             "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645")},
        {"control characters", "evil\nname\tx\x01y\x7f",
         QString::fromUtf8("evil\uFFFDname x\uFFFDy\uFFFD")},
        {"invalid UTF-8", "bad\xff\xfe", QString::fromUtf8("bad\uFFFD\uFFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PopoverRig popover;
        // The key stays "odd" while the shown name varies, so the row can be found even when its
        // name is empty. 150% CPU is enough to make the dog growl, which brings the name into the
        // headline as well.
        Entity odd = app("odd", 150);
        odd.displayName = c.name;
        popover.start({odd, app("plain", 1)});
        PopoverView& view = popover.open();
        view.show();
        popover.advance(5);  // growling: the headline names it
        ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::growling);
        view.resize(380, view.heightForWidth(380));  // as the panel sizes its content
        popover.settle();

        // The plain row is the yardstick: its name needs no treatment, so any difference in size
        // comes from the odd name.
        const EntityRow& row = *view.row(odd.key);
        const EntityRow& plain = *view.row(EntityKey::app("plain"));
        EXPECT_EQ(row.name(), c.shownAs);
        EXPECT_FALSE(row.nameLabel().displayedText().contains(u'\n'));
        // The text is measured after elision, so this fails if the label would clip its end
        // instead of shortening it.
        EXPECT_LE(row.nameLabel().fontMetrics().horizontalAdvance(row.nameLabel().displayedText()),
                  row.nameLabel().width());
        EXPECT_EQ(row.height(), plain.height()) << "one line, like any other row";
        EXPECT_EQ(row.width(), plain.width());
        EXPECT_EQ(view.width(), 380);
        // The headline wraps beside the 64-pixel portrait, inside the 12-pixel padding.
        EXPECT_EQ(view.headlineLabel().width(), 380 - 2 * 12 - 64 - 10);
        EXPECT_LE(view.headlineLabel().lineCount(), 6) << "the name is shortened in sentences";
        EXPECT_GE(view.headlineLabel().height(),
                  view.headlineLabel().heightForWidth(view.headlineLabel().width()))
            << "every line of the headline shows";
        view.hide();
    }
}

TEST(PopoverBadNames, ARightToLeftNameCannotReorderTheHeadline) {
    PopoverRig popover;
    Entity odd = app("odd", 150);
    // The override is followed by Hebrew letters, which run right to left by themselves. Dropping
    // the override is thus not enough to protect the colon and the figures after the name.
    odd.displayName = "\u202E\u05E9\u05DC\u05D5\u05DD";
    popover.start({odd});
    popover.open();
    // Five seconds over the limit give the "for 5s" in the sentence below.
    popover.advance(5);
    // Growling CPU line 1: "Grrr. {app}: {value} for {duration}."; the override is gone and
    // the name is isolated.
    EXPECT_EQ(popover.headline(), "Grrr. \u2068\u05E9\u05DC\u05D5\u05DD\u2069: 150% for 5s.");
}

}  // namespace
}  // namespace yipp
