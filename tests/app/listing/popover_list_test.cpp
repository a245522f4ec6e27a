// The row list: how many rows show, the link under them, the order while the pointer rests on
// the list and which rows open with their processes showing.
#include <gtest/gtest.h>

#include <QCursor>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::PopoverRig;

MachineState calm() {
    return MachineState::calm(2, testing::eightGiB);
}

// Each app gets its own key, app0 upwards, while its load cycles from 1 to 7: app6 gets 7 and app7
// gets 1 again. More than seven apps therefore tie, and tests built on this check counts and
// heights, not an exact order.
std::vector<Entity> quietApps(int count) {
    std::vector<Entity> entities;
    for (int index = 0; index < count; ++index)
        entities.push_back(app("app" + std::to_string(index), 1 + index % 7));
    return entities;
}

std::vector<std::string> keys(const PopoverView& view) {
    std::vector<std::string> payloads;
    for (const EntityKey& key : view.rowKeys()) payloads.push_back(key.payload());
    return payloads;
}

// Sends the event straight to the widget, so the real pointer plays no part. sendEvent returns
// only once the event is handled, so a caller can feed the next sample at once.
void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

TEST(PopoverListRules, ListsAtMostThirtyAndLinksToTheRest) {
    using Link = PopoverList::Link;
    // The arguments are the number of entities, whether the list is opened up, and the rows to
    // show. Forty are cut to 30 first and the link counts from there: 30 - 5 = 25, not 35.
    EXPECT_EQ(PopoverList::listing(40, false, 5), (PopoverList::Listing{30, 5, Link::more}));
    EXPECT_EQ(PopoverList::linkText(PopoverList::listing(40, false, 5)), "+25 more\u2026");
    EXPECT_EQ(PopoverList::listing(40, true, 5), (PopoverList::Listing{30, 30, Link::fewer}));
    EXPECT_EQ(PopoverList::listing(8, false, 10), (PopoverList::Listing{8, 8, Link::none}));
    EXPECT_EQ(PopoverList::listing(8, true, 10), (PopoverList::Listing{8, 8, Link::none}))
        << "nothing to hide";
    EXPECT_EQ(PopoverList::listing(0, false, 5), (PopoverList::Listing{0, 0, Link::none}));
}

TEST(PopoverListView, FortyEntitiesShowFiveThenThirtyThenFiveAgain) {
    PopoverRig popover;
    popover.start(quietApps(40), calm());
    PopoverView& view = popover.open();
    EXPECT_EQ(view.rowKeys().size(), 5u);
    EXPECT_EQ(view.linkText(), "+25 more\u2026");

    view.pressLink();
    popover.settle();
    EXPECT_EQ(view.rowKeys().size(), 30u);
    EXPECT_EQ(view.linkText(), "Show fewer");
    EXPECT_EQ(view.listHeight(), 420) << "thirty rows scroll inside the budget";

    view.pressLink();
    popover.settle();
    EXPECT_EQ(view.rowKeys().size(), 5u);
    EXPECT_LT(view.listHeight(), 420) << "five rows take only their own height";
    // With the check above, five rows must measure between 101 and 419, so collapsed rows and a
    // list left at its opened size both fail.
    EXPECT_GT(view.listHeight(), 5 * 20);
}

TEST(PopoverListView, EightEntitiesWithTenRowsShownHaveNoLink) {
    PopoverRig popover;
    popover.rig.settings->setRowsShown(10);
    popover.start(quietApps(8), calm());
    PopoverView& view = popover.open();
    EXPECT_EQ(view.rowKeys().size(), 8u);
    EXPECT_EQ(view.linkText(), "");
}

TEST(PopoverListView, TheBudgetCapsTheListHeight) {
    PopoverRig popover;
    popover.rig.settings->setRowsShown(10);
    popover.start(quietApps(10), calm());
    // Five rows already need more than 100, as the test with forty entities checks, so ten overrun
    // a budget of 120 and the cap decides the height.
    EXPECT_EQ(popover.open(120).listHeight(), 120);
}

TEST(PopoverListView, HoveringHoldsTheRowsNewcomersWaitAndTheGoneStayGreyed) {
    PopoverRig popover;
    // Ten places for at most four apps: a newcomer that is missing must be waiting, not cut off by
    // the row count.
    popover.rig.settings->setRowsShown(10);
    popover.start({app("a", 30), app("b", 20), app("c", 10)}, calm());
    PopoverView& view = popover.open();
    ASSERT_EQ(keys(view), (std::vector<std::string>{"a", "b", "c"}));

    // The pointer has to be on the list before the new figures arrive, since the order shown at
    // that moment is the one held.
    hover(view, true);
    popover.rig.show({app("a", 5), app("b", 20), app("c", 40), app("d", 50)}, calm());
    popover.advance(5);
    EXPECT_EQ(keys(view), (std::vector<std::string>{"a", "b", "c"}))
        << "c overtook a but stays put; d waits";
    EXPECT_EQ(view.linkText(), "");

    popover.rig.show({app("a", 5), app("c", 40), app("d", 50)}, calm());
    popover.advance(5);
    EXPECT_EQ(keys(view), (std::vector<std::string>{"a", "b", "c"})) << "b went, its place stays";
    EXPECT_FALSE(view.row(EntityKey::app("b"))->isEnabled());
    EXPECT_TRUE(view.row(EntityKey::app("a"))->isEnabled());

    // Leaving applies all that was held back: d at 50, c at 40, a at 5, and the place kept for b
    // is dropped.
    hover(view, false);
    popover.settle();
    EXPECT_EQ(keys(view), (std::vector<std::string>{"d", "c", "a"})) << "the live order returns";
}

TEST(PopoverListView, ARunawayAppOfSeveralProcessesOpensExpandedUntilTheUserClosesIt) {
    PopoverRig popover;
    // A runaway on a calm machine: one process spins a core.
    const Entity spinner = appWithMembers("spinner", {95, 5});
    const Entity single = app("single", 95);
    Entity lone = app("lone", 2);
    lone.key = EntityKey::process("/usr/bin/lone");
    lone.bundlePath.reset();
    popover.start({spinner, single, lone, appWithMembers("pair", {3, 2})}, calm());
    PopoverView& view = popover.open();

    EntityRow& row = *view.row(spinner.key);
    EXPECT_TRUE(row.isExpanded());
    EXPECT_EQ(row.processRows().size(), 2u);
    EXPECT_EQ(row.expandButton().accessibleName(), "Hide processes");
    EXPECT_FALSE(view.row(EntityKey::app("pair"))->isExpanded()) << "no runaway";
    EXPECT_FALSE(view.row(single.key)->isExpandable()) << "one process: no chevron";
    EXPECT_TRUE(view.row(single.key)->expandButton().isHidden());
    EXPECT_FALSE(view.row(lone.key)->isExpandable()) << "a lone process has no bundle";

    row.expandButton().click();
    popover.settle();
    EXPECT_FALSE(row.isExpanded());
    EXPECT_TRUE(row.processRows().empty());
    EXPECT_EQ(row.expandButton().accessibleName(), "Show processes");
    popover.advance(5);
    // Looked up by key after another tick. The load has not changed, so the runaway is still
    // there, yet it does not open the row again.
    EXPECT_FALSE(view.row(spinner.key)->isExpanded()) << "closed for the rest of this opening";

    popover.open();
    EXPECT_TRUE(popover.view->row(spinner.key)->isExpanded()) << "a new opening starts afresh";
}

TEST(PopoverListView, AnOpenedAppShowsItsFirstEightProcessesAndAnEndedOneQuietlyGoes) {
    PopoverRig popover;
    // Pids run from 100 upwards as the load falls, so the eight busiest of the twelve are 100 to
    // 107.
    const Entity crowd = appWithMembers("crowd", {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    popover.start({crowd}, calm());
    PopoverView& view = popover.open();
    view.row(crowd.key)->expandButton().click();
    popover.settle();
    const std::vector<ProcessRow*> rows = view.row(crowd.key)->processRows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front()->sample().process.pid(), 100);
    EXPECT_EQ(rows.back()->sample().process.pid(), 107);

    // Records a refused signal against process 101 before it ends, so the test covers a process
    // that leaves with a result attached to it.
    popover.rig.commands->handle(SignalResult::notAllowed(), RowID{crowd.key, 101}, false,
                                 std::nullopt);
    Entity fewer = crowd;
    fewer.members.erase(fewer.members.begin() + 1);  // process 101 ended
    // Erasing from members changes no other field of the copy, so the entity is built again from
    // the eleven that remain.
    popover.rig.show({Entity(fewer.key, fewer.displayName, fewer.bundlePath, fewer.mainPID,
                             fewer.members, true)},
                     calm());
    popover.advance(5);
    std::vector<int32_t> pids;
    for (const ProcessRow* row : view.row(crowd.key)->processRows())
        pids.push_back(row->sample().process.pid());
    // The place of 101 is filled from below: 108 moves up, which keeps the row at eight lines.
    EXPECT_EQ(pids, (std::vector<int32_t>{100, 102, 103, 104, 105, 106, 107, 108}));
}

// New rows are measured once they can be seen: the list shows every row asked for without a
// scrollbar, and the panel keeps its height while the number of rows stays the same.
TEST(PopoverListView, ShowsExactlyTheRowsAskedForAndKeepsItsHeightWhileTheirNumberHolds) {
    PopoverRig popover;
    popover.rig.settings->setRowsShown(5);
    popover.start(quietApps(2), calm());
    PopoverView& view = popover.open();
    QCursor::setPos(QPoint(-1000, -1000));  // away from the panel, which would hold its rows
    // isVisible holds only when the ancestors are shown too, so the row checks below need the view
    // itself on screen.
    view.show();
    popover.settle();

    struct Tick {
        int offset;  // which apps come this time: new rows replace old ones
        int count;
        std::size_t rows;
    };
    // The rows are the smaller of count and five. Offset 3 shares app3 to app7 with the tick
    // before it, while offsets 40 and 50 share no app with theirs, so the samples both keep and
    // replace apps.
    const Tick ticks[] = {{0, 2, 2}, {0, 8, 5}, {3, 20, 5}, {20, 6, 5}, {40, 3, 3}, {50, 9, 5}};
    std::optional<int> heightOfFive;
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.offset);
        std::vector<Entity> entities;
        for (int index = 0; index < tick.count; ++index)
            entities.push_back(app("app" + std::to_string(tick.offset + index), 1 + index % 7));
        popover.rig.show(entities, calm());
        popover.advance(5);
        // The height is asked for, applied and settled before any geometry is read; earlier, rows
        // could still lie where the last tick put them.
        const int height = view.heightForWidth(view.width());
        view.resize(view.width(), height);  // as the panel sizes its content
        popover.settle();

        ASSERT_EQ(view.rowKeys().size(), tick.rows);
        const auto* scroll = view.listArea().findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        for (const EntityKey& key : view.rowKeys()) {
            const EntityRow* row = view.row(key);
            EXPECT_TRUE(row->isVisible());
            // isVisible also holds for a row scrolled out of sight, so the whole row must lie
            // within the viewport, measured in the viewport's own coordinates.
            const QRect inViewport(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport)) << key.payload();
        }
        if (tick.rows != 5) continue;
        // The first tick with five rows sets the height that the three later ones must repeat.
        // Ticks with two or three rows were skipped above.
        if (!heightOfFive) heightOfFive = height;
        EXPECT_EQ(height, *heightOfFive) << "five rows, the same height every tick";
    }
    ASSERT_TRUE(heightOfFive);
}

}  // namespace
}  // namespace yipp
