/*
 * Claims a name and an object on the session bus, and lets a second process wake the one that
 * holds them. registerOnBus() runs in the first process and activateRunning() in the second; its
 * call arrives at Activate(), which emits activated() like the other two slots.
 */
#include "app/desktop/session/activation_service.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace yipp {

ActivationService::ActivationService(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

ActivationService::~ActivationService() {
    // Without a completed registration there is nothing to give back; registerOnBus() has already
    // cleaned up after a failure.
    if (!registered_) return;
    bus_.unregisterService(QString::fromLatin1(serviceName));
    bus_.unregisterObject(QString::fromLatin1(objectPath));
}

bool ActivationService::registerOnBus() {
    if (registered_) return true;
    if (!bus_.isConnected()) return false;
    // The object goes up before the name, so whoever sees the name on the bus also finds the
    // object.
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this,
                             QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    if (!bus_.registerService(QString::fromLatin1(serviceName))) {
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        return false;
    }
    registered_ = true;
    return true;
}

bool ActivationService::activateRunning(QDBusConnection bus) {
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    call << QVariantMap();
    // Waits with events running, so an answer from this very process (a test) can come.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, 5000);
    // An error reply, such as no owner for the name or five seconds without an answer, counts as
    // nobody running.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void ActivationService::Activate(const QVariantMap& /*platformData*/) {
    emit activated();
}

void ActivationService::Open(const QStringList& /*uris*/, const QVariantMap& /*platformData*/) {
    emit activated();
}

void ActivationService::ActivateAction(const QString& /*name*/, const QVariantList& /*parameter*/,
                                       const QVariantMap& /*platformData*/) {
    emit activated();
}

}  // namespace yipp
