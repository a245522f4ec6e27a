#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The structures that the StatusNotifierItem and dbusmenu interfaces send, as QtDBus marshals
// them. Their D-Bus signatures are in the comments.

namespace yipp {

// (iiay): one picture, ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb{};
};
using SniPixmaps = QList<SniPixmap>;

SniPixmap sniPixmap(const QImage& image);

// (sa(iiay)ss)
struct SniToolTip {
    QString iconName{};
    SniPixmaps iconPixmaps{};
    QString title{};
    QString description{};
};

// (ia{sv}av): an item and, recursively, its children.
struct DbusMenuLayoutItem {
    int id = 0;
    QVariantMap properties{};
    QList<DbusMenuLayoutItem> children{};
};

// (ia{sv})
struct DbusMenuItemProperties {
    int id = 0;
    QVariantMap properties{};
};
using DbusMenuItemPropertiesList = QList<DbusMenuItemProperties>;

// (ias)
struct DbusMenuItemKeys {
    int id = 0;
    QStringList names{};
};
using DbusMenuItemKeysList = QList<DbusMenuItemKeys>;

// (isvu)
struct DbusMenuEvent {
    int id = 0;
    QString eventId{};
    QDBusVariant data{};
    uint timestamp = 0;
};
using DbusMenuEventList = QList<DbusMenuEvent>;

// Makes the types above known to QtDBus; call before exporting an object that uses them.
void registerTrayBusTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);
QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuItemKeys& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuItemKeys& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuEvent& event);

}  // namespace yipp

Q_DECLARE_METATYPE(yipp::SniPixmap)
Q_DECLARE_METATYPE(yipp::SniToolTip)
Q_DECLARE_METATYPE(yipp::DbusMenuLayoutItem)
Q_DECLARE_METATYPE(yipp::DbusMenuItemProperties)
Q_DECLARE_METATYPE(yipp::DbusMenuItemKeys)
Q_DECLARE_METATYPE(yipp::DbusMenuEvent)
