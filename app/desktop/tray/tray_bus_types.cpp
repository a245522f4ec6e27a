/*
 * Converts pictures to the tray's pixel format and carries the tray and menu structures to and
 * from D-Bus. Each structure has a writing and a reading operator that go through the fields in
 * the same order; that order and the field types make up the D-Bus signature, so a change to one
 * operator needs the same change in the other. registerTrayBusTypes makes QtDBus use these
 * operators for values inside variants, properties and signals.
 */
#include "app/desktop/tray/tray_bus_types.hpp"

#include <QDBusMetaType>
#include <QtEndian>

namespace yipp {

// The result is packed at four bytes a pixel with no gaps between rows: a 22x22 picture takes 1936
// bytes. A null image gives width and height 0 and no bytes.
SniPixmap sniPixmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{.width = argb.width(), .height = argb.height()};
    // Widened before multiplying, so that the product is not computed in int.
    pixmap.argb.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // Puts the bytes in the order A, R, G, B on any machine: 0x80FF0000 is sent as 80 FF 00
        // 00, where a little-endian machine holds it as 00 00 FF 80.
        for (int x = 0; x < argb.width(); ++x) *out++ = qToBigEndian(line[x]);
    }
    return pixmap;
}

void registerTrayBusTypes() {
    // The static's initialiser runs once, however many items are constructed, and later calls do
    // nothing.
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DbusMenuLayoutItem>();
        qDBusRegisterMetaType<DbusMenuItemProperties>();
        qDBusRegisterMetaType<DbusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DbusMenuItemKeys>();
        qDBusRegisterMetaType<DbusMenuItemKeysList>();
        qDBusRegisterMetaType<DbusMenuEvent>();
        qDBusRegisterMetaType<DbusMenuEventList>();
        // Signals name the lists by these aliases, which QtDBus must know to send them.
        qRegisterMetaType<SniPixmaps>("yipp::SniPixmaps");
        qRegisterMetaType<DbusMenuItemPropertiesList>("yipp::DbusMenuItemPropertiesList");
        qRegisterMetaType<DbusMenuItemKeysList>("yipp::DbusMenuItemKeysList");
        qRegisterMetaType<DbusMenuEventList>("yipp::DbusMenuEventList");
        return true;
    }();
    (void)registered;
}

// The begin and end calls make the fields one structure; without them they would be written as
// three separate values.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

// The argument is read strictly forwards, so the fields have to be taken in the order they were
// written.
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

// All four fields are written even when empty, because a D-Bus structure has a fixed set of
// members. The pixmap list goes through SniPixmap's own operator.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuLayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // Children travel as variants, which is how the format nests an item inside an item.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    // Wrapping the child in a variant leads back to this operator when QtDBus marshals it, so the
    // whole subtree is written. An item without children still sends an empty array.
    for (const DbusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuLayoutItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // Cleared so that reading into an item already in use replaces its children instead of adding
    // to them.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant holds the child still marshalled; the cast unpacks it with this same
        // operator, one level deeper.
        item.children.append(qdbus_cast<DbusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

// Only names travel here, since a dropped property has no value left to send.
QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuItemKeys& item) {
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuItemKeys& item) {
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

// `data` is a QDBusVariant so that it goes out as a D-Bus variant, whatever type it holds.
QDBusArgument& operator<<(QDBusArgument& argument, const DbusMenuEvent& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

// `data` stays wrapped; call variant() on it to get the value.
const QDBusArgument& operator>>(const QDBusArgument& argument, DbusMenuEvent& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

}  // namespace yipp
