// Opens the popover in six states and puts them side by side in one picture,
// contact_sheet_popover.png in the working directory, for a person to look at: list mode,
// an opened app with a quit under way, Alt held, a row of two processes asking before it quits
// them, alert mode with the pixel dog, and paused.
#include <gtest/gtest.h>

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "app/popover/popover_controller.hpp"
#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::appWithMembers;

constexpr int gap = 24;
constexpr int labelHeight = 30;
const PopoverController::ScreenList screen{{{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)}},
                                           0};

// A believable desktop: a few apps whose use wobbles from tick to tick.
std::vector<Entity> desktop(double now) {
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
    return {browser, editor, python, chat, music, mail, files};
}

class PopoverContactSheet : public ::testing::Test {
protected:
    testing::PopoverRig popover;
    std::unique_ptr<PopoverController> controller;
    std::vector<std::pair<QString, QPixmap>> shots;

    void SetUp() override {
        popover.hour = 14;
        popover.rig.settings->setLimitsSetting(testing::quickLimits());
        popover.rig.sampler->produce = [](double now) {
            return std::optional<Snapshot>(Snapshot{desktop(now), testing::strainedMachine(), {}});
        };
        popover.rig.start();
        controller = std::make_unique<PopoverController>(
            [] { return std::optional<QRect>(QRect(1500, 4, 24, 24)); }, popover.altKey,
            PopoverView::factory(
                *popover.rig.coordination, popover.altKey, [] {}, popover.environment()),
            popover.rig.clock);
        controller->setScreenProvider([] { return screen; });
    }

    PopoverView& view() const { return *dynamic_cast<PopoverView*>(controller->content()); }

    void shoot(const QString& label) {
        testing::PopoverRig::settle();
        shots.emplace_back(label, controller->panel().grab());
    }

    void save() {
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
        const QString path = QDir::current().filePath("contact_sheet_popover.png");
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

}  // namespace
}  // namespace yipp
