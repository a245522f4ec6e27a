/*
 * Finds the power profile daemon on the bus, then keeps one shared atomic flag in step with its
 * active profile. The constructor picks the service name once, subscribes to property changes and
 * asks for the current value. The reply and later signals both end in setProfile, the only place
 * that writes the flag; until then, or with no daemon, it reads false.
 */
#include "app/desktop/watchers/power_profile_watcher.hpp"

#include <QDBusConnectionInterface>
#include <QDBusVariant>

namespace yipp {

namespace {

struct ProfileService {
    const char* service;
    const char* path;
};

// The current name first; older daemons only answer to the original one.
constexpr ProfileService services[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
};

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

PowerProfileWatcher::PowerProfileWatcher(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    // interface() is null on a connection that is not open, and the loop below depends on it.
    if (!bus_.isConnected() || bus_.interface() == nullptr) return;
    for (const ProfileService& candidate : services) {
        const QString name = QString::fromLatin1(candidate.service);
        // A failed query yields false from value(), so it counts as not registered.
        if (!bus_.interface()->isServiceRegistered(name).value()) continue;
        service_ = name;
        path_ = QString::fromLatin1(candidate.path);
        // For both daemons the interface carries the same name as the service.
        interface_ = name;
        break;
    }
    if (service_.isEmpty()) return;
    // Subscribed before asking, so a switch during the first question still arrives.
    bus_.connect(service_, path_, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    askForProfile();
}

std::function<bool()> PowerProfileWatcher::flag() const {
    // Captures the shared pointer and not `this`, which is what lets the callable outlive the
    // watcher.
    return [active = active_] { return active->load(); };
}

void PowerProfileWatcher::askForProfile() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, path_, propertiesInterface, QStringLiteral("Get"));
    call << interface_ << QStringLiteral("ActiveProfile");
    // Optional: a daemon that went away is not started again for us.
    call.setAutoStartService(false);
    bus_.callWithCallback(call, this, SLOT(profileReply(QDBusMessage)));
}

void PowerProfileWatcher::profileReply(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    // Properties.Get wraps its result in a D-Bus variant, which has to be opened before the text
    // can be read.
    setProfile(reply.arguments().first().value<QDBusVariant>().variant().toString());
}

void PowerProfileWatcher::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated) {
    // PropertiesChanged is shared by every interface of an object; the first argument tells whose
    // properties changed.
    if (interface != interface_) return;
    if (const auto profile = changed.find(QStringLiteral("ActiveProfile"));
        profile != changed.end()) {
        setProfile(profile->toString());
    } else if (invalidated.contains(QStringLiteral("ActiveProfile"))) {
        // An invalidated property is named without its new value, so it has to be fetched.
        askForProfile();
    }
}

void PowerProfileWatcher::setProfile(const QString& profile) {
    // Any other name, such as "balanced", and an empty one clear the flag.
    active_->store(profile == QStringLiteral("power-saver"));
}

}  // namespace yipp
