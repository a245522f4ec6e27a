/*
 * Puts a virtual object at the tray item's D-Bus path, on the connection Qt made for it, and keeps
 * hold of Qt's adaptor to do the real work. install finds that connection and swaps the
 * registration; from then on host calls arrive in handleMessage and go to the adaptor, while the
 * adaptor's signals come back through the relay slots and leave by sendSignal. A click position
 * waits in click_ until takeClick reads it or a later click replaces it. Once the adaptor is
 * deleted, item_ turns null and calls are no longer handled.
 */
#include "app/desktop/sni_click_recorder.hpp"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QVariantMap>
#include <utility>

namespace yipp {
namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Qt names the connection of each tray icon's item after the bus name it owns.
constexpr int maxTrayIcons = 8;

// Qt's adaptors name their interface in class info; without an entry the result is empty and
// matches nothing sought here.
QString interfaceOf(const QObject& object) {
    const QMetaObject* meta = object.metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Interface");
    return index < 0 ? QString() : QString::fromLatin1(meta->classInfo(index).value());
}

QObject* itemAdaptor(QObject* item) {
    if (item == nullptr) return nullptr;
    for (QDBusAbstractAdaptor* adaptor : item->findChildren<QDBusAbstractAdaptor*>()) {
        if (interfaceOf(*adaptor) == itemInterface) return adaptor;
    }
    return nullptr;
}

}  // namespace

SniClickRecorder::~SniClickRecorder() {
    // Frees the path only; the adaptor belongs to Qt's item and is left alone.
    if (isInstalled()) QDBusConnection(connectionName_).unregisterObject(itemPath);
}

bool SniClickRecorder::install() {
    // Process 4242 gives org.kde.StatusNotifierItem-4242-1 up to -8; the first that can be taken
    // over ends the search.
    const QString prefix =
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    for (int instance = 1; instance <= maxTrayIcons; ++instance) {
        if (takeOver(prefix + QString::number(instance))) return true;
    }
    // No new item was found, but an earlier takeover may still stand, so a repeated call can
    // return true.
    return isInstalled();
}

bool SniClickRecorder::takeOver(const QString& connectionName) {
    QDBusConnection connection(connectionName);
    if (!connection.isConnected()) return false;
    QObject* registered = connection.objectRegisteredAt(itemPath);
    if (registered == nullptr || registered == this) return false;
    QObject* adaptor = itemAdaptor(registered);
    if (adaptor == nullptr) return false;
    // The path must be free before the virtual object can claim it. If the claim fails, Qt's item
    // goes back with its adaptors exported.
    connection.unregisterObject(itemPath);
    if (!connection.registerVirtualObject(itemPath, this)) {
        connection.registerObject(itemPath, registered, QDBusConnection::ExportAdaptors);
        return false;
    }
    // The same adaptor keeps its connections; running relayAll again would send each signal twice.
    if (item_ != adaptor) {
        if (item_) disconnect(item_, nullptr, this, nullptr);
        item_ = adaptor;
        relayAll();
    }
    connectionName_ = connectionName;
    return true;
}

// Qt's connection sends the adaptor's signals only from objects registered on it.
void SniClickRecorder::relayAll() {
    const QMetaObject* meta = item_->metaObject();
    const QMetaMethod plain = metaObject()->method(metaObject()->indexOfSlot("relaySignal()"));
    const QMetaMethod status =
        metaObject()->method(metaObject()->indexOfSlot("relayStatus(QString)"));
    // Starts at the adaptor class's own methods, so inherited signals such as destroyed do not
    // reach the bus.
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        if (method.methodType() != QMetaMethod::Signal) continue;
        // Two shapes are relayed, no argument or one string; other signals stay local.
        if (method.parameterCount() == 0) connect(item_, method, this, plain);
        if (method.parameterCount() == 1 && method.parameterType(0) == QMetaType::QString)
            connect(item_, method, this, status);
    }
}

void SniClickRecorder::relaySignal() {
    if (sender() == nullptr) return;
    // One slot serves many signals, so the name is read back from the signal that called it.
    sendSignal(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()), {});
}

void SniClickRecorder::relayStatus(const QString& status) {
    if (sender() == nullptr) return;
    sendSignal(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()),
               {status});
}

void SniClickRecorder::sendSignal(const QString& name, const QVariantList& arguments) {
    if (!isInstalled()) return;
    QDBusMessage signal = QDBusMessage::createSignal(itemPath, itemInterface, name);
    signal.setArguments(arguments);
    QDBusConnection(connectionName_).send(signal);
}

std::optional<QPoint> SniClickRecorder::takeClick() {
    return std::exchange(click_, std::nullopt);
}

QString SniClickRecorder::introspect(const QString&) const {
    if (!item_) return {};
    const QMetaObject* meta = item_->metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Introspection");
    return index < 0 ? QString() : QString::fromUtf8(meta->classInfo(index).value());
}

bool SniClickRecorder::handleMessage(const QDBusMessage& message,
                                     const QDBusConnection& connection) {
    if (!item_ || message.type() != QDBusMessage::MethodCallMessage) return false;
    if (message.interface() == propertiesInterface) return answerProperties(message, connection);
    // A D-Bus method call may leave out its interface, so a bare member name is tried on the item.
    if (message.interface() == itemInterface || message.interface().isEmpty())
        return forwardCall(message, connection);
    return false;
}

bool SniClickRecorder::answerProperties(const QDBusMessage& message,
                                        const QDBusConnection& connection) {
    const QVariantList arguments = message.arguments();
    if (message.member() == QLatin1String("Get") && arguments.size() == 2) {
        const QVariant value = item_->property(arguments[1].toString().toLatin1().constData());
        // A property the adaptor does not have reads as an invalid value, and the call is left
        // unhandled.
        if (!value.isValid()) return false;
        // Get must answer with a D-Bus variant, hence the wrapper; the map sent for GetAll already
        // holds variants.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
    if (message.member() == QLatin1String("GetAll")) {
        QVariantMap values;
        const QMetaObject* meta = item_->metaObject();
        // Skips inherited properties, so QObject's objectName is not offered to hosts.
        for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
            const QMetaProperty property = meta->property(index);
            values.insert(QString::fromLatin1(property.name()), property.read(item_));
        }
        connection.send(message.createReply(QVariant(values)));
        return true;
    }
    return false;  // the item's properties are read-only
}

bool SniClickRecorder::forwardCall(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    const QByteArray name = member.toLatin1();
    bool handled = false;
    if (arguments.size() == 2 &&
        (member == QLatin1String("Activate") || member == QLatin1String("SecondaryActivate") ||
         member == QLatin1String("ContextMenu"))) {
        const int x = arguments[0].toInt();
        const int y = arguments[1].toInt();
        // Stored before the call, so code that the item runs in answer can already take the
        // position.
        click_ = QPoint(x, y);
        handled = QMetaObject::invokeMethod(item_, name.constData(), Q_ARG(int, x), Q_ARG(int, y));
    } else if (member == QLatin1String("Scroll") && arguments.size() == 2) {
        handled =
            QMetaObject::invokeMethod(item_, name.constData(), Q_ARG(int, arguments[0].toInt()),
                                      Q_ARG(QString, arguments[1].toString()));
    }
    // invokeMethod fails when the adaptor has no matching method, and then no reply is sent from
    // here.
    if (!handled) return false;
    connection.send(message.createReply());
    return true;
}

}  // namespace yipp
