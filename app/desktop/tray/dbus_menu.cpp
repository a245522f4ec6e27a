/*
 * Serves a QMenu to tray hosts from a snapshot of it. refresh() refills the menu, reads it into
 * reading_ and signals how it differs from the previous reading; the layout and property queries
 * answer from that snapshot alone. AboutToShow leads to a refresh, while clicks go through
 * activate(), which triggers the action later from the event loop.
 */
#include "app/desktop/tray/dbus_menu.hpp"

#include <QGuiApplication>
#include <QTimer>
#include <utility>

namespace yipp {
namespace {

const QString clickedEvent = QStringLiteral("clicked");

// A depth of 0 gives the node without its children, 1 adds its direct children, and a negative
// depth is passed down unchanged, so the recursion ends only at the leaves.
DbusMenuLayoutItem layoutItem(const MenuNode& node, int depth, const QStringList& names) {
    DbusMenuLayoutItem item{.id = node.id, .properties = selectProperties(node, names)};
    if (depth == 0) return item;
    for (const MenuNode& child : node.children)
        item.children.append(layoutItem(child, depth < 0 ? depth : depth - 1, names));
    return item;
}

}  // namespace

DbusMenu::DbusMenu(QMenu& menu, std::function<void()> refill, QObject* parent)
    : QObject(parent), menu_(menu), refill_(std::move(refill)) {
    // The first reading is taken without a signal, so the revision stays at 1 and the slots have a
    // snapshot to answer from at once.
    if (refill_) refill_();
    reading_ = readMenu(menu_, ids_);
}

bool DbusMenu::refresh() {
    if (refill_) refill_();
    MenuReading fresh = readMenu(menu_, ids_);
    const MenuChange change = compareMenus(reading_.root, fresh.root);
    // Replaced after the comparison, which needs the old tree, and before the signals, so whoever
    // queries in response gets the new one.
    reading_ = std::move(fresh);
    // A layout change is announced for the root, id 0, and covers property changes found in the
    // same refresh. Only this case raises the revision: the first one sends 2.
    if (change.layout) {
        emit LayoutUpdated(++revision_, 0);
    } else if (!change.updated.empty() || !change.removed.empty()) {
        DbusMenuItemPropertiesList updated;
        for (const auto& [id, properties] : change.updated) updated.append({id, properties});
        DbusMenuItemKeysList removed;
        for (const auto& [id, names] : change.removed) removed.append({id, names});
        emit ItemsPropertiesUpdated(updated, removed);
    }
    return change.any();
}

QString DbusMenu::textDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

uint DbusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                         DbusMenuLayoutItem& layout) {
    const MenuNode* parent = findNode(reading_.root, parentId);
    if (parent == nullptr) {
        refuseUnknown(parentId);
        return revision_;
    }
    layout = layoutItem(*parent, recursionDepth, propertyNames);
    return revision_;
}

DbusMenuItemPropertiesList DbusMenu::GetGroupProperties(const QList<int>& ids,
                                                        const QStringList& propertyNames) {
    DbusMenuItemPropertiesList result;
    for (const int id : ids) {
        // Ids the host no longer has a use for are left out, as the interface allows.
        if (const MenuNode* node = findNode(reading_.root, id))
            result.append({id, selectProperties(*node, propertyNames)});
    }
    return result;
}

QDBusVariant DbusMenu::GetProperty(int id, const QString& name) {
    const MenuNode* node = findNode(reading_.root, id);
    if (node == nullptr) {
        refuseUnknown(id);
        return {};
    }
    return QDBusVariant(node->properties.value(name));
}

void DbusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    noteShown(id, eventId);
    // activate() also returns false for a known item that has no action, so knows() separates that
    // harmless click from an unknown id. It is asked second because activate() may have refreshed
    // the snapshot.
    if (!activate(id, eventId) && !knows(id)) refuseUnknown(id);
}

void DbusMenu::noteShown(int id, const QString& eventId) {
    // Only the root, id 0, speaks for the whole menu; submenus opening or closing are not passed
    // on.
    if (id != 0 || !shown_) return;
    if (eventId == QLatin1String("opened")) shown_(true);
    if (eventId == QLatin1String("closed")) shown_(false);
}

QList<int> DbusMenu::EventGroup(const DbusMenuEventList& events) {
    QList<int> unknown;
    for (const DbusMenuEvent& event : events) {
        noteShown(event.id, event.eventId);
        if (!knows(event.id)) {
            // An unknown id is collected for the reply instead of refusing the call, so the
            // remaining events are still handled.
            unknown.append(event.id);
            continue;
        }
        activate(event.id, event.eventId);
    }
    return unknown;
}

bool DbusMenu::AboutToShow(int id) {
    // The hook runs before the refresh, so the refill sees whatever the hook changed.
    if (id == 0 && opening_) opening_();
    return refresh();
}

QList<int> DbusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    if (ids.contains(0) && opening_) opening_();
    // One refresh serves the whole group, and its result is not per item: after a change, ids 0, 7
    // and 99 with 99 unknown return 0 and 7 and report 99 as an error; without a change the
    // returned list is empty.
    const bool changed = refresh();
    QList<int> needUpdate;
    for (const int id : ids) {
        if (!knows(id)) {
            idErrors.append(id);
        } else if (changed) {
            needUpdate.append(id);
        }
    }
    return needUpdate;
}

void DbusMenu::refuseUnknown(int id) {
    // A direct call from within the program has no D-Bus message to answer.
    if (!calledFromDBus()) return;
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item with id %1").arg(id));
}

// Runs the item's action after the reply has gone: an action may refill the menu, which
// would delete the action while it is still being triggered.
bool DbusMenu::activate(int id, const QString& eventId) {
    // Other events run nothing; the result just says whether the id exists.
    if (eventId != clickedEvent) return knows(id);
    const auto found = reading_.actions.find(id);
    if (found == reading_.actions.end()) return false;
    // A QPointer turns null when the action is deleted, which is how a refilled menu is noticed
    // below.
    QPointer<QAction> action = found->second;
    if (!action) {
        // The menu was refilled here since the host read it; the same id names the new action.
        refresh();
        const auto again = reading_.actions.find(id);
        if (again == reading_.actions.end() || !again->second) return false;
        action = again->second;
    }
    QTimer::singleShot(0, this, [action] {
        // The action may be deleted or disabled before the timer fires; the click is then dropped.
        if (action && action->isEnabled()) action->trigger();
    });
    return true;
}

}  // namespace yipp
