// A row on its own: it shows the model it is given and sends its commands, with no
// coordination behind it.
#include <gtest/gtest.h>

#include <QMenu>

#include "app/popover/entity_row.hpp"
#include "tests/fakes/entity_builders.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

// Searches depth first, so an entry of a submenu is found too, such as those below "Bowl size". An
// action's own text is compared before its submenu is entered. The match is exact and the first
// one wins; null means that no entry has this title.
QAction* find(const QMenu& menu, const QString& title) {
    for (QAction* candidate : menu.actions()) {
        if (candidate->text() == title) return candidate;
        if (QMenu* sub = candidate->menu()) {
            if (QAction* inner = find(*sub, title)) return inner;
        }
    }
    return nullptr;
}

// Stands in for the coordinator. Each command appends a short text with the entity's key to sent,
// so a test can check which commands left the row, for whom and in what order.
class RowModelTest : public ::testing::Test {
protected:
    RowModelTest() {
        environment.clock = &clock;
        environment.icons = std::make_shared<AppIcons>([](const QString&) { return QIcon(); });
        // Gives the same text for any date, so a time in a row shows up as "14:05" whatever the
        // time zone of the machine that runs the test.
        environment.shortTime = [](Date) { return std::string("14:05"); };
        environment.currentUID = 501;
        environment.physicalMemory = 8'589'934'592ULL;
        // The force flag is turned into a different word, so a forced quit cannot pass for a
        // polite one.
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
        commands.letOthersGoFirst = [this](const Entity& entity) {
            sent.push_back("yield " + entity.key.payload());
        };
    }

    // A paused app with a big bowl and a short series, built anew on each call so that a test can
    // change its copy freely. There is no breach, which the menu test adds where it needs one.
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

    // Declared before the environment, which keeps its address: members are destroyed in reverse
    // order, so the clock outlives the pointer to it.
    testing::ManualClock clock;
    PopoverEnvironment environment;
    RowCommands commands;
    std::vector<std::string> sent;
};

TEST_F(RowModelTest, ShowsWhatItsModelSays) {
    EntityRow row(commands, environment);
    RowModel given = model();
    // Added to a model that is already paused, because the row has to show both lines, the quit
    // status and the pause status, side by side.
    given.status = RowStatus::askingPolitely();
    row.present(given, false, false);
    EXPECT_NE(row.subtitleText().find("Big bowl"), std::string::npos) << row.subtitleText();
    EXPECT_EQ(row.sparklineValues(), (std::vector<double>{1, 2, 3}));
    // The model counts memory but says nothing of strain, so the sparkline has values and no limit
    // to draw.
    EXPECT_EQ(row.sparklineLimit(), std::nullopt) << "no line while the machine is unstrained";
    ASSERT_NE(row.status(), nullptr);
    ASSERT_NE(row.pauseStatus(), nullptr);
    // The pause ends at Date{900}, which the fixed shortTime turns into 14:05. Finding that text
    // shows that the row formats times through its environment.
    EXPECT_TRUE(row.pauseStatus()->pausedText().contains(QStringLiteral("14:05")));
}

TEST_F(RowModelTest, SendsItsCommands) {
    EntityRow row(commands, environment);
    row.present(model(), false, false);
    // Runs the button's action directly, with no mouse event. It must arrive as "quit", not as
    // "kill".
    row.quitButton().action();
    row.pauseStatus()->resumeButton().click();
    // The caller owns the menu. The actions found below belong to it, so it has to live until they
    // have been triggered.
    const std::unique_ptr<QMenu> menu = row.makeMenu();
    find(*menu, QStringLiteral("Resume"))->trigger();
    find(*menu, QStringLiteral("Snooze for 1 hour"))->trigger();
    // "resume hog" stands twice because the button in the status line and the entry in the menu
    // both send it.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"quit hog", "resume hog", "resume hog", "snooze hog"}));
}

// Separators are kept as "-", so that the grouping of the menu is compared along with its entries.
std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions())
        result.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return result;
}

// A disk hog is offered to let others go first right after the snoozes, and told where that
// cannot share the disk; any other row keeps it beside "Pause".
TEST_F(RowModelTest, ADiskHogsMenuOffersLettingOthersGoFirstFirst) {
    using Titles = std::vector<std::string>;
    // Shared by the expected menus below. The closing "-" belongs to the group, so joined groups
    // need no separators added between them.
    const Titles snoozes{"Snooze for 15 minutes", "Snooze for 1 hour", "Snooze until tomorrow",
                         "-"};
    const Titles ignores{"Ignore for now", "Always ignore", "-"};
    const std::string noSharing = EntityRow::noDiskSharingLine;
    // Puts the groups one after the other into a single flat list, the form that titles() returns.
    const auto join = [](std::initializer_list<Titles> parts) {
        Titles all;
        for (const Titles& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // sharesDiskTime says whether going last can have an effect on the disk. It should alter the
    // menu of a disk hog and leave the other menus as they are.
    struct Case {
        const char* name;
        std::optional<Resource> breach;
        bool canPause;
        YieldState yield;
        bool sharesDiskTime;
        Titles expected;
    };
    // The second and third case have no shared disk time either, yet they get no explanation,
    // since disk is not what they are over on. In the last case canPause is false, and that takes
    // away "Pause" and the offer to yield together, along with the explanation.
    const Case cases[] = {
        {"a CPU hog", Resource::cpu, true, YieldState::none, true,
         join({snoozes, ignores, {"Pause", "Let others go first", "-", "Bowl size"}})},
        {"a CPU hog where disk time is not shared", Resource::cpu, true, YieldState::none, false,
         join({snoozes, ignores, {"Pause", "Let others go first", "-", "Bowl size"}})},
        {"a row without a breach", std::nullopt, true, YieldState::none, false,
         join({snoozes, ignores, {"Pause", "Let others go first", "-", "Bowl size"}})},
        {"a disk hog", Resource::disk, true, YieldState::none, true,
         join({snoozes, {"Let others go first", "-"}, ignores, {"Pause", "-", "Bowl size"}})},
        {"a disk hog where disk time is not shared", Resource::disk, true, YieldState::none, false,
         join({snoozes,
               {"Let others go first", noSharing, "-"},
               ignores,
               {"Pause", "-", "Bowl size"}})},
        {"a disk hog letting others go first", Resource::disk, true, YieldState::undoable, true,
         join({snoozes,
               {"Stop letting others go first", "-"},
               ignores,
               {"Pause", "-", "Bowl size"}})},
        {"a disk hog that cannot be paused", Resource::disk, false, YieldState::none, false,
         join({snoozes, ignores, {"Bowl size"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowModel given = model();
        // Not paused, unlike the model's default, or the menu would offer "Resume" where these
        // lists expect "Pause".
        given.pause = RowPause{.canPause = c.canPause,
                               .paused = false,
                               .until = std::nullopt,
                               .yield = c.yield,
                               .note = std::nullopt,
                               .sharesDiskTime = c.sharesDiskTime};
        // Without this block the breach stays empty, as the third case needs. The model's own
        // resource remains memory throughout, so the place of the offer must follow the breach's
        // resource.
        if (c.breach) {
            Breach breach;
            breach.key = BreachKey{given.entity.key, *c.breach};
            given.breach = breach;
        }
        EntityRow row(commands, environment);
        row.present(given, false, false);
        const std::unique_ptr<QMenu> menu = row.makeMenu();
        EXPECT_EQ(titles(*menu), c.expected);
        // The explanation is there to be read, not chosen. In menus without it find returns null
        // and the check is skipped.
        if (const QAction* line = find(*menu, QString::fromUtf8(EntityRow::noDiskSharingLine))) {
            EXPECT_FALSE(line->isEnabled());
        }
        // The undoable case reads "Stop letting others go first", which is not an exact match, so
        // it is skipped here, as is the app that cannot be paused.
        if (QAction* yield = find(*menu, QStringLiteral("Let others go first"))) {
            // The record is shared by all the cases, so it is emptied first; otherwise the second
            // case would find two entries.
            sent.clear();
            yield->trigger();
            EXPECT_EQ(sent, std::vector<std::string>{"yield hog"});
        }
    }
}

}  // namespace
}  // namespace yipp
