/*
 * Checks how a QMenu is read into a tree of nodes with ids, and how two such trees are compared.
 * readMenu takes the ids from a book that outlives each reading, so an item keeps its id even
 * though the menu's actions are deleted and made anew. compareMenus then sorts the differences
 * into a changed layout, updated properties and removed properties. The tests refill the menu from
 * a small state, read it, and compare with an earlier reading.
 */
#include "app/desktop/tray/menu_layout.hpp"

#include <gtest/gtest.h>

#include <QMenu>
#include <functional>
#include <string>
#include <vector>

namespace yipp {
namespace {

// The status menu's shape: a submenu, separators, a check mark.
struct MenuState {
    bool paused = false;
    bool muted = false;
    bool appsPaused = false;
};

void fill(QMenu& menu, const MenuState& state) {
    menu.clear();
    // QMenu::clear deletes the menu's own actions but not the submenus, which remain its children.
    // Without this loop each refill would leave another unused "Pause watching" menu behind.
    for (QMenu* submenu : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete submenu;
    menu.addAction(QStringLiteral("Open yippYippCPU"));
    menu.addSeparator();
    if (state.appsPaused) {
        menu.addAction(QStringLiteral("Resume all paused apps"));
        menu.addSeparator();
    }
    if (state.paused) {
        menu.addAction(QStringLiteral("Resume watching"));
    } else {
        QMenu* pause = menu.addMenu(QStringLiteral("Pause watching"));
        pause->addAction(QStringLiteral("For 30 minutes"));
        pause->addAction(QStringLiteral("For 1 hour"));
    }
    menu.addSeparator();
    QAction* mute = menu.addAction(QStringLiteral("Mute bark"));
    mute->setCheckable(true);
    mute->setChecked(state.muted);
    menu.addAction(QStringLiteral("Quit yippYippCPU"));
}

// Lists a node's id before those of its children, in menu order, so two equal lists mean the same
// ids in the same sequence.
std::vector<int> ids(const MenuNode& node) {
    std::vector<int> result{node.id};
    for (const MenuNode& child : node.children) {
        const std::vector<int> below = ids(child);
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

// Searches depth first below the root and returns the first match, or -1 when no item has the
// label. The root's own label is not looked at.
int idOf(const MenuNode& root, const QString& label) {
    for (const MenuNode& child : root.children) {
        if (child.properties.value(QStringLiteral("label")).toString() == label) return child.id;
        if (const int below = idOf(child, label); below != -1) return below;
    }
    return -1;
}

class MenuLayoutTest : public ::testing::Test {
protected:
    // Refills the menu before reading it, so the actions of an earlier reading are gone by then.
    // Its node tree holds ids and properties of its own and can still be compared.
    MenuReading read(const MenuState& state) {
        fill(menu, state);
        return readMenu(menu, book);
    }

    QMenu menu;
    // Shared by all readings within one test; a new book for each reading would have no memory of
    // the ids given before.
    MenuIdBook book;
};

TEST_F(MenuLayoutTest, TheSameMenuRebuiltKeepsEveryIdAndReportsNothing) {
    const MenuReading first = read({});
    const MenuReading again = read({});
    EXPECT_EQ(ids(first.root), ids(again.root));
    EXPECT_EQ(first.root, again.root);
    EXPECT_FALSE(compareMenus(first.root, again.root).any());
    EXPECT_EQ(first.root.id, 0);
    EXPECT_EQ(first.root.properties.value("children-display"), "submenu");
    // Every id names the action that was there when it was read.
    for (const auto& [id, action] : again.actions) ASSERT_TRUE(action) << id;
}

TEST_F(MenuLayoutTest, AChangedMarkIsAnUpdateOfThatItemAlone) {
    const MenuReading before = read({});
    const MenuReading after = read({.muted = true});
    const MenuChange change = compareMenus(before.root, after.root);
    EXPECT_FALSE(change.layout);
    ASSERT_EQ(change.updated.size(), 1u);
    EXPECT_EQ(change.updated[0].first, idOf(after.root, "Mute bark"));
    // Only the property that differs is listed. The label and the other unchanged properties stay
    // out.
    EXPECT_EQ(change.updated[0].second, (QVariantMap{{"toggle-state", 1}}));
    EXPECT_TRUE(change.removed.empty());
}

TEST_F(MenuLayoutTest, AddedOrSwappedItemsChangeTheLayoutButKeepTheOthersIds) {
    const MenuReading before = read({});
    // The first state swaps the pause submenu for a single item, the second adds an item and a
    // separator. Both change the layout, yet the items around them must keep their ids.
    for (const MenuState state : {MenuState{.paused = true}, MenuState{.appsPaused = true}}) {
        const MenuReading after = read(state);
        EXPECT_TRUE(compareMenus(before.root, after.root).layout);
        for (const char* label : {"Open yippYippCPU", "Mute bark", "Quit yippYippCPU"})
            EXPECT_EQ(idOf(after.root, label), idOf(before.root, label)) << label;
    }
    // Back as it was: the same ids again, never an id of another item.
    const MenuReading back = read({});
    EXPECT_EQ(ids(back.root), ids(before.root));
    EXPECT_NE(idOf(read({.paused = true}).root, "Resume watching"),
              idOf(before.root, "Pause watching"));
}

TEST_F(MenuLayoutTest, PropertiesOfEachKindOfItem) {
    QMenu own;
    // In Qt "&&" stands for a literal ampersand and a single "&" marks the access key. The menu
    // protocol marks that key with "_" and doubles a literal underscore, so "Save && &quit_now"
    // becomes "Save & _quit__now".
    QAction* plain = own.addAction(QStringLiteral("Save && &quit_now"));
    plain->setEnabled(false);
    own.addSeparator();
    own.addSeparator();  // two in a row still get ids of their own
    QAction* named = own.addAction(QStringLiteral("Resume"));
    named->setObjectName(QStringLiteral("resume"));
    const MenuReading reading = readMenu(own, book);
    ASSERT_EQ(reading.root.children.size(), 4u);
    EXPECT_EQ(reading.root.children[0].properties,
              (QVariantMap{{"label", "Save & _quit__now"}, {"enabled", false}, {"visible", true}}));
    EXPECT_EQ(reading.root.children[1].properties,
              (QVariantMap{{"type", "separator"}, {"visible", true}}));
    EXPECT_NE(reading.root.children[1].id, reading.root.children[2].id);

    // An action known by its object name keeps its id when its label changes.
    named->setText(QStringLiteral("Resume now"));
    const MenuReading renamed = readMenu(own, book);
    EXPECT_EQ(renamed.root.children[3].id, reading.root.children[3].id);
    const MenuChange change = compareMenus(reading.root, renamed.root);
    EXPECT_FALSE(change.layout);
    ASSERT_EQ(change.updated.size(), 1u);
    EXPECT_EQ(change.updated[0].second, (QVariantMap{{"label", "Resume now"}}));
}

TEST_F(MenuLayoutTest, AGoneCheckMarkIsReportedAsRemoved) {
    QMenu own;
    QAction* mute = own.addAction(QStringLiteral("Mute bark"));
    mute->setCheckable(true);
    const MenuReading before = readMenu(own, book);
    // An item that can't be checked has no toggle properties at all, so both names are reported as
    // removed rather than updated to some off value.
    mute->setCheckable(false);
    const MenuChange change = compareMenus(before.root, readMenu(own, book).root);
    ASSERT_EQ(change.removed.size(), 1u);
    EXPECT_EQ(change.removed[0].second, (QStringList{"toggle-state", "toggle-type"}));
}

TEST(MenuNodeLookup, FindsByIdAndSelectsProperties) {
    const MenuNode root{.id = 0,
                        .children = {{.id = 4, .properties = {{"label", "A"}, {"visible", true}}}}};
    ASSERT_NE(findNode(root, 4), nullptr);
    EXPECT_EQ(findNode(root, 5), nullptr);
    EXPECT_EQ(selectProperties(*findNode(root, 4), {"label", "nothing"}),
              (QVariantMap{{"label", "A"}}));
    // An empty list of names selects every property, here both of them, while an unknown name is
    // simply left out.
    EXPECT_EQ(selectProperties(*findNode(root, 4), {}).size(), 2);
}

}  // namespace
}  // namespace yipp
