#pragma once

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <utility>
#include <vector>

namespace yipp {

// One item of a menu as a tray host reads it over D-Bus: its id and its dbusmenu properties
// ("label", "enabled", "type", "toggle-state", ...). The root has id 0.
struct MenuNode {
    int id = 0;
    QVariantMap properties{};
    std::vector<MenuNode> children{};

    friend bool operator==(const MenuNode&, const MenuNode&) = default;
};

// Hands out item ids that stay the same for as long as the item does: an item is known by its
// place among its parents and its own key (the action's object name, else its label), so a
// menu rebuilt with the same items gets the same ids, and ids of gone items are never reused.
class MenuIdBook {
public:
    int idFor(const QString& path);

private:
    QHash<QString, int> ids_;
    int next_ = 1;
};

// A menu as read at one moment: the tree the host is sent, and the action behind each id.
struct MenuReading {
    MenuNode root;
    std::map<int, QPointer<QAction>> actions;
};

MenuReading readMenu(const QMenu& menu, MenuIdBook& ids);

// What a host must hear about between two readings: the tree's shape changed (it reads the
// layout again), or only some items' properties did (the changed and the dropped ones).
struct MenuChange {
    bool layout = false;
    std::vector<std::pair<int, QVariantMap>> updated;
    std::vector<std::pair<int, QStringList>> removed;

    bool any() const { return layout || !updated.empty() || !removed.empty(); }
};

MenuChange compareMenus(const MenuNode& before, const MenuNode& after);

// The node with this id, or none.
const MenuNode* findNode(const MenuNode& root, int id);

// The properties of `node` limited to `names`; all of them when `names` is empty.
QVariantMap selectProperties(const MenuNode& node, const QStringList& names);

}  // namespace yipp
