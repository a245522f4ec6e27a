// A row on its own: it shows the model it is given and sends its commands, with no
// coordination behind it.
#include <gtest/gtest.h>

#include <QMenu>

#include "app/popover/entity_row.hpp"
#include "tests/fakes/entity_builders.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

QAction* find(const QMenu& menu, const QString& title) {
    for (QAction* candidate : menu.actions()) {
        if (candidate->text() == title) return candidate;
        if (QMenu* sub = candidate->menu()) {
            if (QAction* inner = find(*sub, title)) return inner;
        }
    }
    return nullptr;
}

class RowModelTest : public ::testing::Test {
protected:
    RowModelTest() {
        environment.clock = &clock;
        environment.icons = std::make_shared<AppIcons>([](const QString&) { return QIcon(); });
        environment.shortTime = [](Date) { return std::string("14:05"); };
        environment.currentUID = 501;
        environment.physicalMemory = 8'589'934'592ULL;
        commands.quit = [this](const Entity& entity, bool force) {
            sent.push_back((force ? "kill " : "quit ") + entity.key.payload());
        };
        commands.resumeApp = [this](const EntityKey& key) {
            sent.push_back("resume " + key.payload());
        };
        commands.setBowl = [this](Bowl bowl, const EntityKey& key) {
            sent.push_back(std::string(displayName(bowl)) + " bowl " + key.payload());
        };
        commands.snooze = [this](const EntityKey& key, SnoozeDuration) {
            sent.push_back("snooze " + key.payload());
        };
    }

    RowModel model() const {
        RowModel model;
        model.entity = testing::appWithMembers("hog", {150});
        model.resource = Resource::memory;
        model.bowl = Bowl::big;
        model.series = {1, 2, 3};
        model.pause = RowPause{.canPause = true,
                               .paused = true,
                               .until = Date{900},
                               .yield = YieldState::none,
                               .note = std::nullopt};
        return model;
    }

    testing::ManualClock clock;
    PopoverEnvironment environment;
    RowCommands commands;
    std::vector<std::string> sent;
};

TEST_F(RowModelTest, ShowsWhatItsModelSays) {
    EntityRow row(commands, environment);
    RowModel given = model();
    given.status = RowStatus::askingPolitely();
    row.present(given, false, false);
    EXPECT_NE(row.subtitleText().find("Big bowl"), std::string::npos) << row.subtitleText();
    EXPECT_EQ(row.sparklineValues(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(row.sparklineLimit(), std::nullopt) << "no line while the machine is unstrained";
    ASSERT_NE(row.status(), nullptr);
    ASSERT_NE(row.pauseStatus(), nullptr);
    EXPECT_TRUE(row.pauseStatus()->pausedText().contains(QStringLiteral("14:05")));
}

TEST_F(RowModelTest, SendsItsCommands) {
    EntityRow row(commands, environment);
    row.present(model(), false, false);
    row.quitButton().action();
    row.pauseStatus()->resumeButton().click();
    const std::unique_ptr<QMenu> menu = row.makeMenu();
    find(*menu, QStringLiteral("Resume"))->trigger();
    find(*menu, QStringLiteral("Snooze for 1 hour"))->trigger();
    EXPECT_EQ(sent,
              (std::vector<std::string>{"quit hog", "resume hog", "resume hog", "snooze hog"}));
}

}  // namespace
}  // namespace yipp
