/*
 * Reads a QMenu into a tree of nodes and works out what a host has to be told between two such
 * trees. readMenu walks the actions, turns each item's path into an id through the MenuIdBook, and
 * keeps the action behind that id. Successive readings need the same book, because compareMenus
 * matches nodes by id. It checks ids and order first, and compares properties only when those
 * agree; findNode and selectProperties then look things up in a finished tree.
 */
#include "app/desktop/tray/menu_layout.hpp"

#include <QSet>

namespace yipp {
namespace {

// dbusmenu marks the mnemonic with '_' where Qt uses '&'; a literal underscore is doubled.
QString dbusLabel(const QString& text) {
    // For example, "&Save_all && quit" becomes "_Save__all & quit". A lone '&' at the very end has
    // no character to mark and is kept as it is.
    QString label;
    label.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        if (character == u'_') {
            label += QStringLiteral("__");
        } else if (character == u'&' && index + 1 < text.size()) {
            const QChar next = text[++index];
            label += next == u'&' ? QStringLiteral("&") : QStringLiteral("_") + next;
        } else {
            label += character;
        }
    }
    return label;
}

// A separator is known by the item before it, so it keeps its key while that neighbour stays.
// Dropping '&' lets a label's mnemonic move without changing the key; an item without an object
// name does get a new key when its words change.
QString keyOf(const QAction& action, const QString& previousKey) {
    if (action.isSeparator()) return QStringLiteral("separator after ") + previousKey;
    if (!action.objectName().isEmpty()) return action.objectName();
    return QString(action.text()).remove(u'&');
}

// Properties that don't apply are left out rather than set to false, so an action that stops being
// checkable shows up in collectChanges as removed keys.
QVariantMap propertiesOf(const QAction& action) {
    QVariantMap properties{{QStringLiteral("visible"), action.isVisible()}};
    if (action.isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("label"), dbusLabel(action.text()));
    properties.insert(QStringLiteral("enabled"), action.isEnabled());
    if (action.isCheckable()) {
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
    }
    if (action.menu() != nullptr)
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return properties;
}

void readChildren(const QMenu& menu, const QString& parentPath, MenuIdBook& ids, MenuNode& parent,
                  MenuReading& reading) {
    // Keys need to differ only among siblings, since the path already holds the parents' keys.
    QSet<QString> seen;
    QString previousKey;
    for (QAction* action : menu.actions()) {
        const QString plainKey = keyOf(*action, previousKey);
        QString key = plainKey;
        // Two items with one key (two separators in a row, say) are told apart by their order.
        for (int copy = 2; seen.contains(key); ++copy)
            key = plainKey + u'#' + QString::number(copy);
        seen.insert(key);
        previousKey = key;
        const QString path = parentPath + u'/' + key;
        MenuNode node{.id = ids.idFor(path), .properties = propertiesOf(*action)};
        reading.actions.emplace(node.id, action);
        if (const QMenu* submenu = action->menu()) readChildren(*submenu, path, ids, node, reading);
        // Moved only now, once the recursion has filled in the node's own children.
        parent.children.push_back(std::move(node));
    }
}

// Ids are compared position by position, so the same items in another order count as a new shape.
bool sameShape(const MenuNode& before, const MenuNode& after) {
    if (before.id != after.id || before.children.size() != after.children.size()) return false;
    for (std::size_t index = 0; index < before.children.size(); ++index) {
        if (!sameShape(before.children[index], after.children[index])) return false;
    }
    return true;
}

// Call only after sameShape has agreed: children are paired by index without a bounds check. A
// property new in `after` is found too, because value() gives an invalid QVariant for a missing
// key.
void collectChanges(const MenuNode& before, const MenuNode& after, MenuChange& change) {
    QVariantMap updated;
    for (auto property = after.properties.cbegin(); property != after.properties.cend();
         ++property) {
        if (before.properties.value(property.key()) != property.value())
            updated.insert(property.key(), property.value());
    }
    QStringList removed;
    for (const QString& name : before.properties.keys()) {
        if (!after.properties.contains(name)) removed.append(name);
    }
    if (!updated.isEmpty()) change.updated.emplace_back(after.id, updated);
    if (!removed.isEmpty()) change.removed.emplace_back(after.id, removed);
    for (std::size_t index = 0; index < after.children.size(); ++index)
        collectChanges(before.children[index], after.children[index], change);
}

}  // namespace

// Counting starts at 1 because 0 is the root's. Paths are never dropped, so an item that goes away
// and returns gets its old id back.
int MenuIdBook::idFor(const QString& path) {
    const auto known = ids_.constFind(path);
    if (known != ids_.cend()) return *known;
    ids_.insert(path, next_);
    return next_++;
}

// The root keeps its default id 0 and has no entry in `actions`. Top-level paths start with a
// slash, as in "/Open".
MenuReading readMenu(const QMenu& menu, MenuIdBook& ids) {
    MenuReading reading;
    reading.root.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    readChildren(menu, QString(), ids, reading.root, reading);
    return reading;
}

MenuChange compareMenus(const MenuNode& before, const MenuNode& after) {
    MenuChange change;
    if (!sameShape(before, after)) {
        // The property lists stay empty here, as the host reads the whole layout again anyway.
        change.layout = true;
        return change;
    }
    collectChanges(before, after, change);
    return change;
}

// The result points into `root`, so it lasts only as long as that tree is left unchanged.
const MenuNode* findNode(const MenuNode& root, int id) {
    if (root.id == id) return &root;
    for (const MenuNode& child : root.children) {
        if (const MenuNode* found = findNode(child, id)) return found;
    }
    return nullptr;
}

QVariantMap selectProperties(const MenuNode& node, const QStringList& names) {
    if (names.isEmpty()) return node.properties;
    QVariantMap selected;
    for (const QString& name : names) {
        // Names the node doesn't have are skipped, not returned as empty values.
        const auto value = node.properties.constFind(name);
        if (value != node.properties.cend()) selected.insert(name, *value);
    }
    return selected;
}

}  // namespace yipp
