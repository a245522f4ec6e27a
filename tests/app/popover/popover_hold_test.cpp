// While the pointer rests on the panel nothing moves under it: the panel is shown offscreen with
// its real layout, the pointer is put on a row's Quit button, and the rows' places on screen are
// compared across a headline that grows, a row that would open and a row whose app goes.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include "app/widgets/wrapping_label.hpp"
#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::PopoverRig;

// Global coordinates, so a shift of the row's parent or of the whole panel shows up as well as a
// shift inside it.
QRect onScreen(const QWidget& widget) {
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

class PopoverHold : public ::testing::Test {
protected:
    PopoverRig popover;

    // The pointer belongs to the whole process, not to this fixture: left on a row, it could hold
    // the next test's panel from the start.
    void TearDown() override { QCursor::setPos(QPoint(-1000, -1000)); }

    PopoverView& view() { return *popover.view; }
    // Only for rows the view has, since the result is a reference. A test that expects a row to be
    // gone compares view().row() with nullptr.
    EntityRow& row(const std::string& bundleID) {
        return *popover.view->row(EntityKey::app(bundleID));
    }

    // Shown as the panel shows it: at the content's own height, never under its least height.
    void layOut() {
        // Queued redraws can change the height the content asks for, so they run before it is
        // measured; the second settle lets the rows take their places in the new size.
        PopoverRig::settle();
        const int height = std::max(view().heightForWidth(view().width()), view().minimumHeight());
        view().resize(view().width(), height);
        PopoverRig::settle();
    }

    void openAway() {
        // The pointer goes away before the panel is shown, or the panel might open already held.
        // Moving the view to the origin keeps (-1000, -1000) outside it.
        QCursor::setPos(QPoint(-1000, -1000));
        popover.open();
        view().move(0, 0);
        view().show();
        layOut();
    }

    // The pointer comes to rest on the middle of a row's Quit button.
    void pointAt(const std::string& bundleID) {
        const QuitButton& quit = row(bundleID).quitButton();
        // The button's place must be final by now, so the panel is laid out before this is called.
        // The ASSERT below ends this helper only, and the calling test runs on.
        QCursor::setPos(quit.mapToGlobal(quit.rect().center()));
        PopoverRig::settle();
        ASSERT_TRUE(view().isHolding());
    }

    void leave() {
        QCursor::setPos(QPoint(-1000, -1000));
        PopoverRig::settle();
        layOut();
    }

    std::map<std::string, QRect> places(const std::vector<std::string>& bundleIDs) {
        std::map<std::string, QRect> result;
        for (const std::string& bundleID : bundleIDs) result[bundleID] = onScreen(row(bundleID));
        return result;
    }

    void advance(double seconds) {
        popover.advance(seconds);
        layOut();
    }
};

TEST_F(PopoverHold, AHeadlineThatWouldGrowWaitsAndTheRowsStay) {
    const std::string longName = "a-program-with-a-name-long-enough-to-wrap-the-headline";
    popover.start({app("quiet", 3), app("other", 2)}, testing::calmMachine());
    openAway();
    pointAt("other");
    const auto before = places({"quiet", "other"});
    const QString headline = view().headline();

    // A hog with a long name comes and the machine strains: the dog's lines would take more room.
    popover.rig.show({app("quiet", 3), app("other", 2), app(longName, 150)},
                     testing::strainedMachine());
    // Five seconds, then ten more: the coordinator goes on to growl and bark while the panel
    // holds, so its mood moves ahead of what the view shows.
    advance(5);
    advance(10);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::barking);
    EXPECT_EQ(places({"quiet", "other"}), before);
    EXPECT_EQ(view().headline(), headline) << "the taller headline waits";
    EXPECT_EQ(view().rowKeys().size(), 2u) << "the hog's row waits too";
    EXPECT_TRUE(view().sortSwitchShown()) << "the switch above the rows stays";

    leave();
    // Once the hold is over, the popover mode decides again whether the switch shows. While held
    // it had to stay, since taking it away would move the rows under it.
    EXPECT_EQ(view().sortSwitchShown(),
              popover.rig.coordinator->popoverMode() == PopoverMode::list);
    EXPECT_NE(view().headline(), headline);
    EXPECT_TRUE(view().headline().contains(QString::fromStdString(longName)));
    EXPECT_EQ(view().rowKeys().front(), EntityKey::app(longName));
}

TEST_F(PopoverHold, ARowThatWouldOpenByItselfWaitsForThePointerToLeave) {
    popover.start({appWithMembers("spinner", {6, 5}), app("below", 3)}, testing::calmMachine());
    openAway();
    pointAt("below");
    const auto before = places({"spinner", "below"});

    popover.rig.show({appWithMembers("spinner", {95, 5}), app("below", 3)}, testing::calmMachine());
    advance(5);
    // The row already has its reason to open; without this check a closed row would prove nothing
    // about the hold.
    ASSERT_TRUE(popover.rig.coordinator->breach(EntityKey::app("spinner")));
    EXPECT_FALSE(row("spinner").isExpanded());
    EXPECT_EQ(places({"spinner", "below"}), before);

    leave();
    EXPECT_TRUE(row("spinner").isExpanded()) << "a runaway opens once the pointer has gone";
    EXPECT_GT(onScreen(row("below")).top(), before.at("below").top());
}

TEST_F(PopoverHold, ARowWhoseAppWentKeepsItsPlaceGreyedUntilThePointerLeaves) {
    // Ten is more than the three apps, so none is folded away and each has a row to compare.
    popover.rig.settings->setRowsShown(10);
    popover.start({app("a", 30), app("b", 20), app("c", 10)}, testing::calmMachine());
    openAway();
    pointAt("c");
    const auto before = places({"a", "b", "c"});
    const int panelHeight = view().height();

    popover.rig.show({app("a", 30), app("c", 10)}, testing::calmMachine());
    advance(5);
    EXPECT_EQ(places({"a", "b", "c"}), before);
    EXPECT_FALSE(row("b").isEnabled());
    EXPECT_EQ(view().height(), panelHeight);

    leave();
    EXPECT_EQ(view().row(EntityKey::app("b")), nullptr);
    EXPECT_EQ(onScreen(row("c")).top(), before.at("b").top()) << "c moves up once free to";
    EXPECT_FALSE(view().isHolding());
}

TEST_F(PopoverHold, AnOpenedRowsProcessesKeepTheirPlacesToo) {
    const Entity crowd = appWithMembers("crowd", {30, 20, 10});
    popover.start({crowd, app("below", 1)}, testing::calmMachine());
    openAway();
    row("crowd").expandButton().click();
    // Opening the row moves the one below it, so the panel is laid out again before the pointer is
    // put there.
    layOut();
    pointAt("below");
    const auto pids = [this] {
        std::vector<std::pair<int32_t, bool>> shown;
        for (const ProcessRow* process : row("crowd").processRows())
            shown.emplace_back(process->sample().process.pid(), process->isEnabled());
        return shown;
    };
    ASSERT_EQ(pids(),
              (std::vector<std::pair<int32_t, bool>>{{100, true}, {101, true}, {102, true}}));
    const auto before = places({"crowd", "below"});

    // A busier 103 comes (the busiest first) and process 100 ends.
    Entity changed = appWithMembers("crowd", {30, 20, 10, 90});
    // The members come sorted by CPU: 103 at 90, 100 at 30, 101 at 20, 102 at 10. Process 100 is
    // therefore at index 1, and erasing that entry ends it.
    ASSERT_EQ(changed.members[1].process.pid(), 100);
    changed.members.erase(changed.members.begin() + 1);
    popover.rig.show({changed, app("below", 1)}, testing::calmMachine());
    advance(5);
    // While held, the ended process keeps its place, disabled, and the new one is left out, so the
    // old order stands.
    EXPECT_EQ(pids(),
              (std::vector<std::pair<int32_t, bool>>{{100, false}, {101, true}, {102, true}}));
    EXPECT_EQ(places({"crowd", "below"}), before);

    leave();
    EXPECT_EQ(pids(),
              (std::vector<std::pair<int32_t, bool>>{{103, true}, {101, true}, {102, true}}));
}

// A press on one row's Quit and a release over another's quits neither.
TEST_F(PopoverHold, AQuitActsOnlyWhenPressedAndReleasedOnTheSameRow) {
    popover.start({app("a", 30), app("b", 20)}, testing::calmMachine());
    openAway();
    pointAt("a");
    QuitButton& first = row("a").quitButton();
    QuitButton& second = row("b").quitButton();
    // Each event goes straight to the widget named, so the first button gets a press without a
    // release and the second a release without a press.
    QTest::mousePress(&first, Qt::LeftButton, Qt::NoModifier, first.rect().center());
    QTest::mouseRelease(&second, Qt::LeftButton, Qt::NoModifier, second.rect().center());
    PopoverRig::settle();
    EXPECT_TRUE(popover.rig.signaller->sent.empty());
    EXPECT_EQ(row("a").status(), nullptr);
    EXPECT_EQ(row("b").status(), nullptr);

    QTest::mouseClick(&first, Qt::LeftButton, Qt::NoModifier, first.rect().center());
    PopoverRig::settle();
    EXPECT_NE(row("a").status(), nullptr) << "a press and release on a's own button quits it";
    EXPECT_EQ(row("b").status(), nullptr);
}

}  // namespace
}  // namespace yipp
