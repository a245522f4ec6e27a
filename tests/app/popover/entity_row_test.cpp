// App and process rows: their texts, sparkline, quit buttons, statuses and menu, driven
// through the coordination room.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <csignal>

#include "app/popover/popover_style.hpp"
#include "app/widgets/wrapping_label.hpp"
#include "tests/app/popover/popover_rig.hpp"
#include "tests/fakes/fake_async_pauser.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::diskApp;
using testing::PopoverRig;

// 2.1 times 2^30, rounded down. Rows divide by powers of 1024, so this reads as 2.1 GB, and it
// stays below the regular memory limit of 4 GiB on the 8 GiB machine.
constexpr uint64_t twoPointOneGiB = 2'254'857'830ULL;

MachineState calm() {
    return MachineState::calm(2, testing::eightGiB);
}

// Builds on the strained machine, which already has CPU strain, so CPU and memory breaches can
// both occur in one test.
MachineState memoryStrained() {
    MachineState machine = testing::strainedMachine();
    machine.memoryPressure = MemoryPressure::critical;
    return machine;
}

// Separators become "-" and keep their place, so a comparison also checks how the menu is grouped
// and an index into the result counts them.
std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions())
        result.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return result;
}

// The title must match exactly, dash and ellipsis included. A null result means there is no such
// entry, and several tests use just that as their answer.
QAction* action(const QMenu& menu, const QString& title) {
    for (QAction* candidate : menu.actions()) {
        if (candidate->text() == title) return candidate;
    }
    return nullptr;
}

// The row helper asks the view anew on each call and dereferences the answer. Call it only after
// open, and only for an app that is among the rows shown; tests with entities keyed by executable
// go to the view with the full key instead.
class EntityRowTest : public ::testing::Test {
protected:
    PopoverRig popover;

    EntityRow& row(const std::string& bundleID) {
        return *popover.view->row(EntityKey::app(bundleID));
    }
};

TEST_F(EntityRowTest, SubtitlesShowTheRowsResourceTheBowlForMemoryAndTheTimeOver) {
    popover.rig.settings->setRowsShown(10);
    // A big bowl raises the memory limit from 4 to 6 GiB. The app fat has no bowl of its own, so
    // its 4.66 GB is a breach, while hog is over on CPU alone.
    popover.rig.settings->setBowl(Bowl::big, EntityKey::app("fed"));
    popover.rig.settings->setBowl(Bowl::big, EntityKey::app("hog"));
    popover.start({app("hog", 150, 300'000'000), app("fed", 1, twoPointOneGiB),
                   app("plain", 1, twoPointOneGiB), app("fat", 0, 5'000'000'000ULL)},
                  memoryStrained());
    popover.open();
    popover.advance(5);
    EXPECT_EQ(row("hog").subtitle(), "150% \u00B7 over for 5s") << "a CPU row never shows its bowl";
    EXPECT_EQ(row("fed").subtitle(), "1%");
    EXPECT_EQ(row("fat").subtitle(), "4.66 GB \u00B7 over for 5s")
        << "its memory breach beats the CPU sort";

    // Changing the sort swaps the figure but not the breach. Where the two differ, as for hog, the
    // subtitle has to name the resource that is over; for fat they agree and the name is left out.
    popover.rig.coordinator->setSortResource(SortResource::memory);
    popover.settle();
    EXPECT_EQ(row("fed").subtitle(), "2.1 GB \u00B7 Big bowl");
    EXPECT_EQ(row("plain").subtitle(), "2.1 GB");
    // 300,000,000 bytes divided by 2^20 is 286.1, and below, 5,000,000,000 divided by 2^30 is
    // 4.66.
    EXPECT_EQ(row("hog").subtitle(), "286.1 MB \u00B7 Big bowl \u00B7 CPU over for 5s")
        << "the Memory tab shows memory; the CPU breach says what is over";
    EXPECT_EQ(row("fat").subtitle(), "4.66 GB \u00B7 over for 5s");
}

// A disk breach shows the rate on the CPU and Disk tabs; the Memory tab names what is over.
TEST_F(EntityRowTest, ADiskRowShowsItsRateAndTheDiskLimitUnderIOStrain) {
    popover.rig.settings->setRowsShown(10);
    // The second argument is the disk rate in bytes per second and the third the CPU load. The
    // reader is the busier one on CPU, yet its 4.3 MB/s is far below the limit of 50 MB/s.
    popover.start({diskApp("digger", 180e6, 2), diskApp("reader", 4.3e6, 30)},
                  testing::ioStrainedMachine());
    popover.open();
    popover.advance(5);
    // The checks below are about a disk breach, so the test stops here if the digger is over on
    // something else or on nothing.
    ASSERT_EQ(popover.rig.coordinator->breach(EntityKey::app("digger"))->key.resource,
              Resource::disk);
    EXPECT_EQ(row("digger").subtitle(), "180 MB/s · over for 5s")
        << "its disk breach beats the CPU sort";
    EXPECT_EQ(row("digger").sparkline().limit(), 50e6) << "its disk limit, in bytes per second";
    // One sample from the start and one from the tick five seconds later.
    EXPECT_EQ(row("digger").sparkline().values(), (std::vector<double>{180e6, 180e6}));
    EXPECT_EQ(row("reader").subtitle(), "30%") << "no breach: the sort's resource";

    popover.rig.coordinator->setSortResource(SortResource::disk);
    popover.settle();
    EXPECT_EQ(popover.view->rowKeys().front(), EntityKey::app("digger"));
    EXPECT_EQ(row("reader").subtitle(), "4.3 MB/s");
    // The line does not need a breach: the reader has none, but the tab's resource is strained, so
    // its limit is drawn.
    EXPECT_EQ(row("reader").sparkline().limit(), 50e6) << "the Disk tab under I/O strain";

    popover.rig.coordinator->setSortResource(SortResource::memory);
    popover.settle();
    EXPECT_EQ(row("digger").subtitle(), "0 bytes · disk over for 5s");
    EXPECT_EQ(row("digger").sparkline().limit(), std::nullopt) << "memory is plentiful";

    popover.rig.coordinator->setSortResource(SortResource::disk);
    // The apps send the same figures as before and only the machine changes, so the vanished line
    // can be put down to the strain alone.
    popover.rig.show({diskApp("digger", 180e6, 2), diskApp("reader", 4.3e6, 30)}, calm());
    popover.advance(5);
    EXPECT_EQ(row("reader").sparkline().limit(), std::nullopt) << "no I/O strain, no line";
}

// Memory counts only under strain: an app over its bowl on a calm machine says why no bark comes.
TEST_F(EntityRowTest, AnAppOverItsBowlOnACalmMachineSaysNoBarkComes) {
    struct Case {
        const char* name;
        uint64_t bytes;
        Bowl bowl;
        bool strained;
        bool noted;
    };
    // On 8 GiB the regular limit is 4 GiB and the big one 6 GiB, so the same 4.66 GB is over the
    // first and under the second. When memory is short the same excess is a real breach, and the
    // note would be wrong.
    const Case cases[] = {
        {"over a regular bowl, calm", 5'000'000'000ULL, Bowl::regular, false, true},
        {"under a big bowl, calm", 5'000'000'000ULL, Bowl::big, false, false},
        {"over a regular bowl, short of memory", 5'000'000'000ULL, Bowl::regular, true, false},
        {"bottomless, calm", 50'000'000'000ULL, Bowl::bottomless, false, false},
        {"small, calm", twoPointOneGiB, Bowl::regular, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig of its own for each case keeps bowls, samples and breaches from carrying over; the
        // fixture's popover is not started here.
        PopoverRig rig;
        rig.rig.settings->setBowl(c.bowl, EntityKey::app("fat"));
        rig.rig.coordinator->setSortResource(SortResource::memory);
        rig.start({app("fat", 0, c.bytes)}, c.strained ? memoryStrained() : calm());
        rig.open();
        rig.advance(5);
        EntityRow& fat = *rig.view->row(EntityKey::app("fat"));
        // Stops the case on a mismatch, so the text below is not read through a null note.
        ASSERT_EQ(fat.memoryNote() != nullptr, c.noted);
        if (c.noted) {
            EXPECT_EQ(fat.memoryNote()->text(), "Over its bowl; no bark while memory is plentiful");
            EXPECT_EQ(fat.subtitle(), "4.66 GB") << "no breach, so no time over";
        }
    }
}

TEST_F(EntityRowTest, TheSparklineCoversTheWindowAndDrawsTheLimitOnlyUnderStrain) {
    popover.rig.settings->setRowsShown(10);
    popover.rig.settings->setBowl(Bowl::big, EntityKey::app("fed"));
    popover.start({app("hog", 60), app("fed", 1, twoPointOneGiB)}, calm());
    popover.open();
    popover.advance(20);  // five ticks; the CPU window is 10 s
    // Samples fall at 0, 5, 10, 15 and 20 seconds. A window of 10 seconds reaches back to the one
    // at 10, which leaves three.
    EXPECT_EQ(row("hog").sparkline().values(), (std::vector<double>{60, 60, 60}));
    EXPECT_EQ(row("hog").sparkline().limit(), std::nullopt) << "no strain";
    EXPECT_EQ(row("hog").sparkline().color(), PopoverStyle::accent(row("hog").palette()));

    // The loads are repeated unchanged, so the limit that appears now comes from the machine's
    // strain and not from the app.
    popover.rig.show({app("hog", 60), app("fed", 1, twoPointOneGiB)}, memoryStrained());
    popover.advance(5);
    EXPECT_EQ(row("hog").sparkline().limit(), 50.0) << "its own CPU threshold";
    popover.rig.coordinator->setSortResource(SortResource::memory);
    popover.settle();
    // Half of 8 GiB is the shared limit and the big bowl multiplies it by 1.5, which makes 6 GiB.
    EXPECT_EQ(row("fed").sparkline().limit(), 0.5 * 1.5 * static_cast<double>(testing::eightGiB))
        << "bowl applied";

    // A changed bowl reaches the sparkline without a new sample: the events are settled but no
    // time is advanced.
    popover.rig.settings->setBowl(Bowl::bottomless, EntityKey::app("fed"));
    popover.settle();
    EXPECT_EQ(row("fed").sparkline().limit(), std::nullopt) << "a bottomless bowl has no line";
}

TEST_F(EntityRowTest, ARunawayShowsNoLimitLineEvenUnderCPUStrain) {
    // The start on a calm machine lets the runaway be found first. The strain comes with the next
    // sample, at the same load.
    popover.start({appWithMembers("spinner", {95, 5})}, calm());
    popover.open();
    popover.rig.show({appWithMembers("spinner", {95, 5})}, testing::strainedMachine());
    popover.advance(5);
    // Both conditions are needed for the result to mean anything: without strain the line would be
    // missing anyway, and a breach for another reason could draw one.
    ASSERT_TRUE(popover.rig.coordinator->strain().cpu);
    ASSERT_EQ(popover.rig.coordinator->breach(EntityKey::app("spinner"))->reason,
              BreachReason::runaway);
    EXPECT_EQ(row("spinner").sparkline().limit(), std::nullopt);
}

TEST_F(EntityRowTest, AlertingRowsAreBoldAndRed) {
    popover.start({app("hog", 150), app("calm", 1)});
    popover.open();
    // The alert comes some time after the breach, so the clock has to run on; the check below
    // makes sure it was reached before the looks are tested.
    popover.advance(15);
    ASSERT_TRUE(popover.rig.coordinator->alertingKeys().contains(EntityKey::app("hog")));
    EXPECT_TRUE(row("hog").isAlerting());
    EXPECT_EQ(row("hog").nameLabel().font().weight(), QFont::DemiBold);
    EXPECT_EQ(row("hog").sparkline().color(), PopoverStyle::red());
    // The second row rules out that every row turns bold once something alerts.
    EXPECT_FALSE(row("calm").isAlerting());
    EXPECT_EQ(row("calm").nameLabel().font().weight(), QFont::Normal);
}

TEST_F(EntityRowTest, QuitButtonsFollowAltAndOwnership) {
    Entity theirs = appWithMembers("theirs", {3});
    // Ownership is set on two levels. This marks the whole app as another user's, while mixed
    // stays the user's own and only its second process belongs to uid 0, so the app's button works
    // and that one process's does not.
    theirs.ownedByCurrentUser = false;
    Entity mixed = appWithMembers("mixed", {5, 4});
    mixed.members[1].process.uid = 0;
    popover.rig.settings->setRowsShown(10);
    popover.start({theirs, mixed}, calm());
    popover.open();
    row("mixed").expandButton().click();
    popover.settle();
    const std::vector<ProcessRow*> processes = row("mixed").processRows();
    ASSERT_EQ(processes.size(), 2u);

    struct Expected {
        QuitButton* button;
        bool enabled;
    };
    // These are plain pointers to buttons inside the rows, so the rows must outlive the loop; it
    // sends no new entities and lets only tenths of a second pass.
    const std::vector<Expected> buttons{{&row("mixed").quitButton(), true},
                                        {&row("theirs").quitButton(), false},
                                        {&processes[0]->quitButton(), true},
                                        {&processes[1]->quitButton(), false}};
    // Ends with Alt released, so a label that changes to Kill and stays there would fail too.
    for (const bool alt : {false, true, false}) {
        SCOPED_TRACE(alt ? "Alt held" : "Alt released");
        // Set the flag, start altKey and let a tenth of a second pass: the labels are read only
        // after all three.
        popover.altHeld = alt;
        popover.altKey.start();
        popover.advance(0.1);
        for (const Expected& expected : buttons) {
            EXPECT_EQ(expected.button->text(), alt ? "Kill" : "Quit");
            EXPECT_EQ(expected.button->isEnabled(), expected.enabled);
            // The reason for a disabled button goes before Alt: its label still changes to Kill,
            // but its tip stays the one about ownership.
            const char* tip = !expected.enabled ? QuitButton::notOwnedTip
                              : alt             ? QuitButton::killTip
                                                : QuitButton::quitTip;
            EXPECT_EQ(expected.button->toolTip(), QString::fromUtf8(tip));
        }
    }
    EXPECT_EQ(processes[0]->quitButton().minimumWidth(), 30) << "compact";
    EXPECT_EQ(row("mixed").quitButton().minimumWidth(), 36);
}

TEST_F(EntityRowTest, PressingQuitAsksPolitelyAndWithAltAProcessRowKills) {
    const Entity pair = appWithMembers("pair", {5, 4});
    popover.start({pair}, calm());
    popover.open();
    row("pair").quitButton().click();
    popover.settle();
    ASSERT_NE(row("pair").status(), nullptr);
    EXPECT_EQ(row("pair").status()->text(), "Asking politely\u2026");

    row("pair").expandButton().click();
    popover.settle();
    popover.altHeld = true;
    popover.altKey.start();
    popover.advance(0.1);
    // The polite quit above has already been recorded, so the list is emptied and the count of one
    // below covers the kill alone.
    popover.rig.signaller->sent.clear();
    row("pair").processRows()[1]->quitButton().click();
    popover.settle();
    ASSERT_EQ(popover.rig.signaller->sent.size(), 1u);
    EXPECT_EQ(popover.rig.signaller->sent[0].signal, SIGKILL);
    EXPECT_EQ(popover.rig.signaller->sent[0].process.pid, 101);
    EXPECT_EQ(row("pair").processRows()[1]->status(), nullptr)
        << "a kill that went through reports nothing";
}

TEST_F(EntityRowTest, StatusTextsSayWhatBecameOfTheQuit) {
    struct Case {
        RowStatus status;
        QString text;
        QColor color;
    };
    const QPalette palette;
    // Only the waiting text takes its colour from the palette; the others use fixed ones. The two
    // failures check that the error number is shown with its sign.
    const Case cases[] = {
        {RowStatus::askingPolitely(), "Asking politely\u2026", PopoverStyle::secondary(palette)},
        {RowStatus::stillAlive(), "Still here \u2014 hold Alt to Kill", PopoverStyle::orange()},
        {RowStatus::notAllowed(), "Not allowed: it belongs to another user", PopoverStyle::red()},
        {RowStatus::gone(), "Already gone", PopoverStyle::red()},
        {RowStatus::failed(1), "Couldn't quit it (error 1)", PopoverStyle::red()},
        {RowStatus::failed(-22), "Couldn't quit it (error -22)", PopoverStyle::red()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(StatusText::textFor(c.status), c.text);
        EXPECT_EQ(StatusText::colorFor(c.status, palette), c.color);
    }
}

TEST_F(EntityRowTest, TheMenuSnoozesIgnoresAndFeeds) {
    // Set to something other than the regular bowl, so the check mark further down proves that the
    // menu reads the setting.
    popover.rig.settings->setBowl(Bowl::huge, EntityKey::app("hog"));
    popover.start({app("hog", 150)});
    popover.open();
    // The menu owns its submenu and actions, so it must stay alive for as long as bowls and the
    // actions found in it are used.
    std::unique_ptr<QMenu> menu = row("hog").makeMenu();
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"Snooze for 15 minutes", "Snooze for 1 hour",
                                        "Snooze until tomorrow", "-", "Ignore for now",
                                        "Always ignore", "-", "Bowl size"}));
    const QMenu& bowls = *action(*menu, "Bowl size")->menu();
    EXPECT_EQ(titles(bowls),
              (std::vector<std::string>{"Regular", "Big \u2014 a bit more", "Huge \u2014 lots more",
                                        "Bottomless \u2014 never bark about memory"}));
    for (const QAction* item : bowls.actions())
        EXPECT_EQ(item->isChecked(), item->text().startsWith("Huge"));
    EXPECT_EQ(row("hog").moreButton().accessibleName(), "More actions for hog");

    action(bowls, "Big \u2014 a bit more")->trigger();
    EXPECT_EQ(popover.rig.settings->bowl(EntityKey::app("hog")), Bowl::big);

    // The rig's clock does not move by itself, so the end of the snooze can be compared exactly:
    // now plus 3600 seconds.
    action(*menu, "Snooze for 1 hour")->trigger();
    EXPECT_EQ(popover.rig.settings->snoozes().at(EntityKey::app("hog")),
              popover.rig.clock.now().adding(3600));
    // Nothing is settled or advanced after the trigger, so the breach has to go within the call
    // itself.
    EXPECT_FALSE(popover.rig.coordinator->breach(EntityKey::app("hog"))) << "re-evaluated at once";

    action(*menu, "Always ignore")->trigger();
    EXPECT_TRUE(popover.rig.settings->ignoreList().contains(EntityKey::app("hog")));
}

TEST_F(EntityRowTest, IgnoreForNowQuietsTheBreachesOfThatRow) {
    popover.start({app("hog", 150)});
    popover.open();
    ASSERT_TRUE(popover.rig.coordinator->breach(EntityKey::app("hog")));
    // The temporary menu lives until the end of this full expression, so the action is still valid
    // when it is triggered. Keeping the pointer for a later statement would leave it dangling.
    action(*row("hog").makeMenu(), "Ignore for now")->trigger();
    EXPECT_FALSE(popover.rig.coordinator->breach(EntityKey::app("hog")));
}

TEST_F(EntityRowTest, WithAltHeldTheBowlsReadTechnically) {
    popover.start({app("hog", 150)});
    popover.open();
    // Alt has to be held and noticed before the menu is made, since the menu built below is the
    // one whose titles are read.
    popover.altHeld = true;
    popover.altKey.start();
    popover.advance(0.1);
    // The bowls multiply the shared 4 GB by 1, 1.5 and 2, which gives 4, 6 and 8.
    std::unique_ptr<QMenu> menu = row("hog").makeMenu();
    // The shared memory limit is half of 8 GiB.
    EXPECT_EQ(
        titles(*action(*menu, "Bowl size")->menu()),
        (std::vector<std::string>{"Regular \u2014 up to 4 GB", "Big \u2014 up to 6 GB",
                                  "Huge \u2014 up to 8 GB", "Bottomless \u2014 no memory limit"}));
}

TEST_F(EntityRowTest, IconsComeFromTheBundleOrTheTerminal) {
    Entity lone = app("lone", 2);
    lone.key = EntityKey::process("/usr/bin/lone");
    lone.bundlePath.reset();
    // An icon of one plain colour can be recognised from a single pixel, whatever size the row
    // draws it at.
    const auto solid = [](Qt::GlobalColor colour) {
        QPixmap pixels(32, 32);
        pixels.fill(colour);
        return QIcon(pixels);
    };
    // The theme knows the app by its lower-case name, and the terminal.
    popover.icons = std::make_shared<AppIcons>([&solid](const QString& name) {
        // The app is called Web but the lookup has to ask for web, so red also proves that the
        // name was lowered.
        if (name == QStringLiteral("web")) return solid(Qt::red);
        if (name == QLatin1String(AppIcons::terminalName)) return solid(Qt::blue);
        return QIcon();
    });
    popover.start({app("Web", 3), lone}, calm());
    popover.open();
    // Takes the centre pixel of the first label that has a picture. Without one it returns an
    // invalid colour, which equals neither red nor blue, so a missing icon fails.
    const auto shown = [](const EntityRow& row) {
        for (const QLabel* label : row.findChildren<QLabel*>()) {
            const QPixmap pixels = label->pixmap();
            if (!pixels.isNull()) return pixels.toImage().pixelColor(pixels.rect().center());
        }
        return QColor();
    };
    EXPECT_EQ(shown(row("Web")), QColor(Qt::red));
    EXPECT_EQ(shown(*popover.view->row(lone.key)), QColor(Qt::blue));
}

// What went to processes that already ended ends the opened row, so the lines add up to its
// figure; a row of one process opens for it too, and a trace too small to show adds no line.
TEST_F(EntityRowTest, FinishedProcessesEndTheOpenedRowSoTheLinesAddUp) {
    // The two processes make 15 and the finished ones 60.4, which the last line shows as 60%. For
    // quiet, 0.3 would round to 0%.
    Entity builds = appWithMembers("builds", {10, 5});
    builds.addFinishedCpu(60.4);
    Entity loop = app("loop", 2);
    loop.addFinishedCpu(95);
    Entity quiet = appWithMembers("quiet", {3, 1});
    quiet.addFinishedCpu(0.3);
    popover.start({builds, loop, quiet}, calm());
    popover.open();

    EXPECT_TRUE(row("loop").isExpandable()) << "one process, but most of its use went elsewhere";
    // Each row is checked while closed and then opened; one settle after the loop serves all
    // three.
    for (const char* name : {"builds", "loop", "quiet"}) {
        EXPECT_EQ(row(name).finishedRow(), nullptr) << name << " is closed";
        row(name).expandButton().click();
    }
    popover.settle();
    const struct {
        const char* name;
        std::size_t processLines;
        const char* finished;  // nullptr: no line
    } cases[] = {{"builds", 2, "60%"}, {"loop", 1, "95%"}, {"quiet", 2, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntityRow& opened = row(c.name);
        EXPECT_EQ(opened.processRows().size(), c.processLines);
        if (!c.finished) {
            EXPECT_EQ(opened.finishedRow(), nullptr);
            continue;
        }
        ASSERT_NE(opened.finishedRow(), nullptr);
        EXPECT_EQ(opened.finishedRow()->name(), "Finished processes");
        EXPECT_EQ(opened.finishedRow()->valueText(), c.finished);
        // The last line of the opened part, below every process.
        const QWidget* finished = opened.finishedRow();
        // geometry is relative to the parent widget, so this comparison holds as long as the
        // process lines and the finished line share one container.
        for (const ProcessRow* process : opened.processRows())
            EXPECT_LT(process->geometry().bottom(), finished->geometry().top());
    }
}

// One row for every process of an executable: it says how many, opens to show each, and its
// own Quit asks before signalling them all.
TEST_F(EntityRowTest, ARowOfSeveralProcessesCountsThemOpensAndAsksBeforeQuittingThemAll) {
    Entity shells = appWithMembers("bash", {3, 2, 1});
    // The key of an executable and no bundle path turn the three shells into one process row. They
    // keep the display name bash, which the row's name and the question both use.
    shells.key = EntityKey::process("/usr/bin/bash");
    shells.bundlePath.reset();
    Entity lone = app("lone", 2);
    lone.key = EntityKey::process("/usr/bin/lone");
    lone.bundlePath.reset();
    popover.start({shells, lone}, calm());
    popover.open();
    EntityRow& several = *popover.view->row(shells.key);
    EntityRow& single = *popover.view->row(lone.key);
    // A reference to the signaller's own list, so it shows each clear and each new signal without
    // being fetched again.
    const auto& sent = popover.rig.signaller->sent;

    EXPECT_EQ(several.name(), "bash \u00B7 3 processes");
    EXPECT_EQ(single.name(), "lone");
    EXPECT_TRUE(several.isExpandable());
    EXPECT_FALSE(single.isExpandable());
    several.expandButton().click();
    popover.settle();
    EXPECT_EQ(several.processRows().size(), 3u) << "each process with its own Quit";

    struct Case {
        bool altHeld;
        bool confirmed;
        const char* question;
        const char* button;
        int signal;
    };
    // The cancelled case comes first and leaves the processes alone. Its signal of 0 is not
    // compared, as the loop moves on before that check.
    const Case cases[] = {
        {false, false, "Quit all 3 bash processes?", "Quit 3", 0},
        {false, true, "Quit all 3 bash processes?", "Quit 3", SIGTERM},
        {true, true, "Force kill all 3 bash processes? Unsaved work is lost.", "Kill 3", SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        popover.rig.signaller->sent.clear();
        popover.altHeld = c.altHeld;
        popover.altKey.start();
        popover.advance(0.1);
        several.quitButton().click();
        popover.settle();
        ASSERT_NE(several.confirmation(), nullptr);
        EXPECT_EQ(several.confirmation()->text(), c.question);
        EXPECT_EQ(several.confirmButton().text(), c.button);
        EXPECT_TRUE(sent.empty()) << "nothing is signalled before the answer";
        (c.confirmed ? several.confirmButton() : several.cancelButton()).click();
        popover.settle();
        // The question goes away after either answer, so the next case starts from a row without
        // one.
        EXPECT_EQ(several.confirmation(), nullptr);
        if (!c.confirmed) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        // One signal for each process, not one for the row.
        ASSERT_EQ(sent.size(), 3u);
        for (const auto& call : sent) EXPECT_EQ(call.signal, c.signal);
    }

    popover.rig.signaller->sent.clear();
    // The last case left Alt held, so it is released before the ordinary quit.
    popover.altHeld = false;
    popover.advance(0.1);
    single.quitButton().click();
    // Checked straight after the click: the signal goes out within it, with nothing to confirm and
    // nothing to settle.
    EXPECT_EQ(single.confirmation(), nullptr) << "one process: no question";
    EXPECT_EQ(sent.size(), 1u);
}

// Rows of a coordinator whose pauses stop processes by signal.
class PausableRowTest : public ::testing::Test {
protected:
    // The order of these members matters. They are built from top to bottom: the holder takes the
    // address of log, and the popover's initialiser uses both state and processes.
    std::vector<std::string> log;
    testing::FixtureTree state;
    std::shared_ptr<testing::FakeProcessHolder> processes =
        std::make_shared<testing::FakeProcessHolder>(&log);
    // Only the last control is filled in, so the process holder is the one means of pausing here,
    // and it is where the test looks for what is stopped.
    PopoverRig popover{std::make_shared<testing::FakeAsyncPauser>(
        PauseKeeper(PauseControls{nullptr, nullptr, nullptr, nullptr, nullptr, processes},
                    PauseJournal(state.root(), PopoverRig::user),
                    DesktopGuard{0, std::nullopt, {}, PopoverRig::user}))};

    EntityRow& row(const std::string& bundleID) {
        return *popover.view->row(EntityKey::app(bundleID));
    }
};

TEST_F(PausableRowTest, PausedRowsSayUntilWhenAndResumeFromTheirButton) {
    popover.start({app("hog", 150), app("other", 1)});
    popover.open();
    std::unique_ptr<QMenu> menu = row("hog").makeMenu();
    QAction* pause = action(*menu, "Pause");
    // Pause must be there and carry a submenu; both are used below, so the test stops if either is
    // missing.
    ASSERT_TRUE(pause && pause->menu());
    EXPECT_EQ(titles(*pause->menu()),
              (std::vector<std::string>{"For 30 minutes", "For 1 hour", "Until I resume"}));
    EXPECT_TRUE(action(*menu, "Let others go first"));
    EXPECT_EQ(row("hog").pauseStatus(), nullptr);

    // The clock is set before the trigger because the end is counted from now: 22:13:20 plus 30
    // minutes is 22:43:20, shown without the seconds.
    popover.rig.clock.date = Date::fromUnix(1'700'000'000);  // 22:13:20 UTC
    action(*pause->menu(), "For 30 minutes")->trigger();
    popover.settle();
    ASSERT_NE(row("hog").pauseStatus(), nullptr);
    EXPECT_EQ(row("hog").pauseStatus()->pausedText(), "Paused until 22:43");
    // The first menu was made before the pause, so a new one is made to see the entry that now
    // belongs to the row.
    EXPECT_TRUE(action(*row("hog").makeMenu(), "Resume"));
    EXPECT_EQ(row("other").pauseStatus(), nullptr);

    row("hog").pauseStatus()->resumeButton().click();
    popover.settle();
    EXPECT_EQ(row("hog").pauseStatus(), nullptr);
    // The holder's list must be empty again: the resume has to reach the processes and not just
    // clear the status line.
    EXPECT_TRUE(processes->stopped.empty());
}

// Whether the io controller is delegated is asked once, as the coordination is made. Outside an
// app unit the idle I/O class shares disk time anyway.
TEST(DiskHogRowTest, SaysWhyDiskTimeCannotBeSharedWhereIoIsNotDelegated) {
    struct Case {
        const char* name;
        bool delegated;
        bool inUnit;
        bool saysWhyNot;
    };
    // The line is expected only in the middle case, where the app is in a unit but io is not
    // delegated to it.
    for (const Case& c :
         {Case{"delegated", true, true, false}, Case{"not delegated", false, true, true},
          Case{"not delegated, outside a unit", false, false, false}}) {
        SCOPED_TRACE(c.name);
        // Declared before the popover, these outlive it, as locals are destroyed in reverse order.
        testing::FixtureTree state;
        std::vector<std::string> log;
        auto processes = std::make_shared<testing::FakeProcessHolder>(&log);
        PopoverRig popover(
            std::make_shared<testing::FakeAsyncPauser>(
                PauseKeeper(PauseControls{nullptr, nullptr, nullptr, nullptr, nullptr, processes},
                            PauseJournal(state.root(), PopoverRig::user),
                            DesktopGuard{0, std::nullopt, {}, PopoverRig::user})),
            c.delegated);
        Entity digger = diskApp("digger", 180e6);
        // Without a unit on its process the digger counts as running outside one.
        if (!c.inUnit) digger.members.front().process.cpuUnit.reset();
        popover.start({digger}, testing::ioStrainedMachine());
        popover.open();
        popover.advance(5);
        const std::unique_ptr<QMenu> menu = popover.view->row(EntityKey::app("digger"))->makeMenu();
        const std::vector<std::string> shown = titles(*menu);
        // Guards the index below. Position 4 counts separators, since titles keeps them in the
        // list.
        ASSERT_GT(shown.size(), 4u);
        EXPECT_EQ(shown[4], "Let others go first");
        EXPECT_EQ(action(*menu, QString::fromUtf8(EntityRow::noDiskSharingLine)) != nullptr,
                  c.saysWhyNot);
        // The rig has opened, ticked and made a menu by now, so a count of one shows that none of
        // these asks again.
        EXPECT_EQ(popover.rig.ioDelegation->asked, 1);
    }
}

TEST_F(PausableRowTest, UntilResumedAndYieldingSayTheirOwnLines) {
    popover.start({app("hog", 150)});
    popover.open();
    std::unique_ptr<QMenu> menu = row("hog").makeMenu();
    // Both entries are triggered from the same menu before anything settles, so the row has to
    // show a pause and a yield side by side.
    action(*action(*menu, "Pause")->menu(), "Until I resume")->trigger();
    action(*menu, "Let others go first")->trigger();
    popover.settle();
    ASSERT_NE(row("hog").pauseStatus(), nullptr);
    EXPECT_EQ(row("hog").pauseStatus()->pausedText(), "Paused until you resume it");
    EXPECT_EQ(row("hog").pauseStatus()->yieldText(), "Letting others go first until it restarts");
    const std::unique_ptr<QMenu> after = row("hog").makeMenu();
    // In a new menu the entry has turned into a disabled line with the row's own wording: it tells
    // the state and offers no way to undo it from here.
    const QAction* undo = action(*after, "Letting others go first until it restarts");
    ASSERT_TRUE(undo);
    EXPECT_FALSE(undo->isEnabled());
}

}  // namespace
}  // namespace yipp
