#pragma once

#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "app/desktop/tray/menu_layout.hpp"
#include "app/desktop/tray/tray_bus_types.hpp"

namespace yipp {

// A QMenu offered to tray hosts over D-Bus (com.canonical.dbusmenu), for hosts that draw the
// menu themselves. Items keep their ids while they exist, so a host that asks for an item it
// saw earlier finds it; the menu is refilled when a host is about to show it, and the host
// hears only of what really changed.
//
// The public slots and signals are the interface's own members, named as it names them.
class DbusMenu : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // `refill` empties `menu` and fills it for the current state.
    DbusMenu(QMenu& menu, std::function<void()> refill, QObject* parent = nullptr);

    // Refills and reads the menu again, and tells hosts what changed; true when anything did.
    // Called when a host says the menu is about to show (the pointer is on the icon then).
    void setOpeningHook(std::function<void()> opening) { opening_ = std::move(opening); }
    // Called with true when a host says it shows the menu ("opened"), false when it closed it.
    void setShownHook(std::function<void(bool)> shown) { shown_ = std::move(shown); }
    bool refresh();
    const MenuNode& layout() const { return reading_.root; }
    uint revision() const { return revision_; }

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   yipp::DbusMenuLayoutItem& layout);
    yipp::DbusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                        const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const yipp::DbusMenuEventList& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const yipp::DbusMenuItemPropertiesList& updatedProps,
                                const yipp::DbusMenuItemKeysList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    bool knows(int id) const { return findNode(reading_.root, id) != nullptr; }
    void refuseUnknown(int id);
    bool activate(int id, const QString& eventId);
    void noteShown(int id, const QString& eventId);

    QMenu& menu_;
    std::function<void()> refill_;
    std::function<void()> opening_;
    std::function<void(bool)> shown_;
    MenuIdBook ids_;
    MenuReading reading_;
    uint revision_ = 1;
};

}  // namespace yipp
