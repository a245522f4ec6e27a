// Opens the popover in six states and puts them side by side in one picture,
// contact_sheet_popover.png in the working directory, for a person to look at: list mode,
// an opened app with a quit under way, Alt held, a row of two processes asking before it quits
// them, alert mode with the pixel dog, and paused. contact_sheet_popover_disk.png shows an
// indexer that keeps the disk busy, under CPU and under Disk, and its row's menu.
#include <gtest/gtest.h>

#include <QDir>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <cmath>

#include "app/popover/popover_controller.hpp"
#include "tests/app/popover/popover_rig.hpp"
#include "tests/fakes/fake_pause_system.hpp"

namespace yipp {
namespace {

using testing::appWithMembers;

// The space around the sheet and between the pictures, in pixels.
constexpr int gap = 24;
constexpr int labelHeight = 30;
// One full HD screen whose top 32 pixels are taken, given as the whole frame and the available
// part. The last 0 is the index of the primary screen.
const PopoverController::ScreenList screen{{{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)}},
                                           0};

// A believable desktop: a few apps whose use wobbles from tick to tick; while the disk is busy
// the file indexer reads it hard.
std::vector<Entity> desktop(double now, bool diskBusy) {
    const double wobble = std::sin(now / 3.0);
    Entity python = appWithMembers("python", {96 + 3 * wobble, 2});
    python.key = EntityKey::process("/usr/bin/python3");
    python.displayName = "python3";
    python.bundlePath.reset();
    Entity editor = appWithMembers("Code", {40 + 20 * wobble, 12, 6}, 1'900'000'000ULL);
    editor.displayName = "Code";
    Entity browser = appWithMembers("Firefox", {120 + 30 * wobble, 25}, 2'400'000'000ULL);
    browser.displayName = "Firefox";
    Entity chat = appWithMembers("Slack", {4 + 2 * wobble}, 900'000'000ULL);
    chat.displayName = "Slack";
    Entity music = appWithMembers("Spotify", {3}, 450'000'000ULL);
    music.displayName = "Spotify";
    Entity mail = appWithMembers("Thunderbird", {1}, 380'000'000ULL);
    mail.displayName = "Thunderbird";
    Entity files = appWithMembers("Files", {0.4}, 120'000'000ULL);
    files.displayName = "Files";
    browser.diskBytesPerSecond = 2.4e6;
    mail.diskBytesPerSecond = 0.6e6;
    if (diskBusy) {
        Entity indexer = appWithMembers("Tracker", {6});
        indexer.displayName = "Tracker";
        indexer.diskBytesPerSecond = 140e6 + 10e6 * wobble;
        return {browser, editor, python, chat, music, mail, files, indexer};
    }
    return {browser, editor, python, chat, music, mail, files};
}

class PopoverContactSheet : public ::testing::Test {
protected:
    std::vector<std::string> pauseLog;
    testing::FixtureTree pauseState;
    // Apps can be paused, and the io controller is not delegated: a disk hog's menu says so.
    testing::PopoverRig popover{
        std::make_shared<testing::FakeAsyncPauser>(
            PauseKeeper(PauseControls{nullptr, nullptr, nullptr, nullptr, nullptr,
                                      std::make_shared<testing::FakeProcessHolder>(&pauseLog)},
                        PauseJournal(pauseState.root(), testing::PopoverRig::user),
                        DesktopGuard{0, std::nullopt, {}, testing::PopoverRig::user})),
        false};
    std::unique_ptr<PopoverController> controller;
    std::vector<std::pair<QString, QPixmap>> shots;
    bool diskBusy = false;  // the indexer runs, and tasks wait for I/O rather than the CPU

    void SetUp() override {
        popover.hour = 14;
        popover.rig.settings->setLimitsSetting(testing::quickLimits());
        popover.rig.sampler->produce = [this](double now) {
            const MachineState machine =
                diskBusy ? testing::ioStrainedMachine() : testing::strainedMachine();
            return std::optional<Snapshot>(Snapshot{desktop(now, diskBusy), machine, {}});
        };
        popover.rig.start();
        controller = std::make_unique<PopoverController>(
            [] { return std::optional<QRect>(QRect(1500, 4, 24, 24)); }, popover.altKey,
            PopoverView::factory(
                *popover.rig.coordination, popover.altKey, [] {}, popover.environment()),
            popover.rig.clock);
        controller->setScreenProvider([] { return screen; });
    }

    // The content is made when the panel opens, so this may be called only after show(). The
    // reference must not be kept beyond close().
    PopoverView& view() const { return *dynamic_cast<PopoverView*>(controller->content()); }

    // Pending redraws have to be finished first, or the picture would show the state before the
    // last click.
    void shoot(const QString& label) {
        testing::PopoverRig::settle();
        shots.emplace_back(label, controller->panel().grab());
    }

    void save(const QString& name = QStringLiteral("contact_sheet_popover.png")) {
        int width = gap;
        int height = 0;
        for (const auto& [label, shot] : shots) {
            width += shot.width() + gap;
            height = std::max(height, shot.height());
        }
        QImage sheet(width, height + labelHeight + 2 * gap, QImage::Format_ARGB32);
        QPainter painter(&sheet);
        QLinearGradient backdrop(0, 0, 0, sheet.height());
        backdrop.setColorAt(0, QColor(92, 120, 160));
        backdrop.setColorAt(1, QColor(170, 140, 120));
        painter.fillRect(sheet.rect(), backdrop);
        painter.setPen(Qt::white);
        painter.setFont(QFont("DejaVu Sans", 12, QFont::Bold));
        int x = gap;
        for (const auto& [label, shot] : shots) {
            painter.drawText(x, gap + 8, label);
            painter.drawPixmap(x, gap + labelHeight, shot);
            x += shot.width() + gap;
        }
        painter.end();
        const QString path = QDir::current().filePath(name);
        ASSERT_TRUE(sheet.save(path));
        RecordProperty("contact_sheet", path.toStdString());
    }
};

TEST_F(PopoverContactSheet, ShowsTheSixStates) {
    popover.rig.settings->setRowsShown(5);
    popover.advance(6);
    controller->show();
    shoot("List mode");

    view().row(EntityKey::app("Code"))->expandButton().click();
    testing::PopoverRig::settle();
    view().row(EntityKey::app("Code"))->processRows()[1]->quitButton().click();
    shoot("An opened app");

    popover.altHeld = true;
    popover.advance(0.1);
    shoot("Alt held");
    popover.altHeld = false;
    popover.advance(0.1);
    view().row(EntityKey::process("/usr/bin/python3"))->quitButton().click();
    shoot("Quitting two processes");
    controller->close();

    popover.rig.settings->setSkinID("pixel");
    popover.advance(10);
    ASSERT_EQ(popover.rig.coordinator->popoverMode(), PopoverMode::alert);
    controller->show();
    shoot("Alert mode, pixel dog");
    controller->close();

    popover.rig.settings->setSkinID("symbol");
    popover.rig.coordinator->goOffDutyFor(1800);
    controller->show();
    shoot("Paused");
    controller->close();

    save();
}

TEST_F(PopoverContactSheet, ShowsADiskHog) {
    popover.rig.settings->setRowsShown(5);
    diskBusy = true;
    popover.advance(11);  // the indexer is over its limit, and the dog growls at it
    controller->show();
    shoot("Disk busy, CPU tab");
    view().sortButton(SortResource::disk).click();
    shoot("Disk tab");
    const std::unique_ptr<QMenu> menu = view().row(EntityKey::app("Tracker"))->makeMenu();
    menu->adjustSize();
    shots.emplace_back(QStringLiteral("Its menu"), menu->grab());
    controller->close();
    save(QStringLiteral("contact_sheet_popover_disk.png"));
}

}  // namespace
}  // namespace yipp
