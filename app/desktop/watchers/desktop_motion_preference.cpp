/*
 * Keeps GNOME's and KDE's animation settings side by side and tells listeners when their joint
 * verdict on reduced motion flips. The constructor subscribes to the settings portal and asks for
 * both values without waiting. Replies and change signals go through apply, failures through a
 * fallback, and both end in update, the one place that writes settings_ and emits. Without a bus
 * connection the fallbacks are read at once, in the constructor.
 */
#include "app/desktop/watchers/desktop_motion_preference.hpp"

#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "app/desktop/watchers/portal_settings.hpp"

namespace yipp {

namespace {

const QString& portalService = PortalSettings::service;
const QString& portalPath = PortalSettings::path;
const QString& settingsInterface = PortalSettings::interface;
using PortalSettings::unwrapped;
// The constructor passes the same names to ask as plain literals; the two spellings must stay
// equal, or later changes would be dropped by settingChanged. The GNOME pair also serves as schema
// and key for gsettings.
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// Asked only where the portal cannot answer; it answers in milliseconds, so a short wait.
std::optional<bool> gnomeFromGsettings() {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), gnomeGroup, gnomeKey});
    // This blocks the calling thread for up to 500 ms. The wait also returns false when the
    // program could not be started.
    if (!process.waitForFinished(500) || process.exitCode() != 0) return std::nullopt;
    return gsettingsBoolean(process.readAllStandardOutput().toStdString());
}

std::optional<double> kdeFromKdeglobals() {
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/kdeglobals"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reads at most 1 MiB, so an oversized file cannot fill the memory.
    return kdeAnimationDurationFactor(file.read(1 << 20).toStdString());
}

}  // namespace

DesktopMotionPreference::DesktopMotionPreference(const QDBusConnection& bus, Fallbacks fallbacks,
                                                 QObject* parent)
    : MotionPreference(parent), bus_(bus), fallbacks_(std::move(fallbacks)) {
    // Only empty functions get a default, so a caller can replace either one. This must come
    // before the bus check, because calling an empty std::function throws.
    if (!fallbacks_.gnomeEnableAnimations) fallbacks_.gnomeEnableAnimations = gnomeFromGsettings;
    if (!fallbacks_.kdeAnimationDurationFactor)
        fallbacks_.kdeAnimationDurationFactor = kdeFromKdeglobals;
    if (!bus_.isConnected()) {
        // Nothing can be connected to changed during construction, so the result of this update is
        // found through isReduced().
        update({fallbacks_.gnomeEnableAnimations(), fallbacks_.kdeAnimationDurationFactor()});
        return;
    }
    // Subscribing before asking leaves no gap in which a change could go unnoticed.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                 this, SLOT(settingChanged(QDBusMessage)));
    ask("org.gnome.desktop.interface", "enable-animations", SLOT(gnomeAnswered(QDBusMessage)),
        SLOT(gnomeFailed()));
    ask("org.kde.kdeglobals.KDE", "AnimationDurationFactor", SLOT(kdeAnswered(QDBusMessage)),
        SLOT(kdeFailed()));
}

// The last two parameters are SLOT() strings, matched by name at run time: renaming a slot without
// its string still compiles, but the answer no longer arrives.
void DesktopMotionPreference::ask(const char* group, const char* key, const char* answered,
                                  const char* failed) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << QString::fromLatin1(group) << QString::fromLatin1(key);
    // Optional: without a running portal the desktop's own files answer.
    call.setAutoStartService(false);
    bus_.callWithCallback(call, this, answered, failed);
}

void DesktopMotionPreference::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3) return;
    const QString group = arguments[0].toString();
    const QString key = arguments[1].toString();
    // The group alone is passed on, which is enough because just one key of each group gets this
    // far.
    if ((group == gnomeGroup && key == gnomeKey) || (group == kdeGroup && key == kdeKey))
        apply(group, arguments[2]);
}

void DesktopMotionPreference::gnomeAnswered(const QDBusMessage& reply) {
    // A reply without a value counts as a failure, so the fallback is asked.
    if (reply.arguments().isEmpty()) return gnomeFailed();
    apply(gnomeGroup, reply.arguments().constFirst());
}

void DesktopMotionPreference::gnomeFailed() {
    // Starting from a copy of the current settings keeps KDE's value, whichever of the two answers
    // comes first. The fallback runs right here, so the default one can hold up the event loop
    // while gsettings runs.
    MotionSettings next = settings_;
    next.gnomeEnableAnimations = fallbacks_.gnomeEnableAnimations();
    update(next);
}

void DesktopMotionPreference::kdeAnswered(const QDBusMessage& reply) {
    if (reply.arguments().isEmpty()) return kdeFailed();
    apply(kdeGroup, reply.arguments().constFirst());
}

void DesktopMotionPreference::kdeFailed() {
    MotionSettings next = settings_;
    next.kdeAnimationDurationFactor = fallbacks_.kdeAnimationDurationFactor();
    update(next);
}

void DesktopMotionPreference::apply(const QString& group, const QVariant& value) {
    const QVariant plain = unwrapped(value);
    MotionSettings next = settings_;
    if (group == gnomeGroup) {
        // Just a real bool is taken, since toBool() would also convert strings and numbers.
        // Another type clears the value and does not ask the fallback.
        next.gnomeEnableAnimations = plain.metaType() == QMetaType::fromType<bool>()
                                         ? std::optional(plain.toBool())
                                         : std::nullopt;
    } else {
        // KDE's portal hands kdeglobals values over as text.
        bool isNumber = false;
        // "0.5" becomes 0.5; text that is no number, or is empty, leaves the factor absent instead
        // of 0, which would mean instant animations.
        const double factor = plain.toString().toDouble(&isNumber);
        next.kdeAnimationDurationFactor = isNumber ? std::optional(factor) : std::nullopt;
    }
    update(next);
}

void DesktopMotionPreference::update(MotionSettings settings) {
    // The old verdict is taken before the new settings are stored, and the signal comes after, so
    // a listener that calls isReduced() sees the new state. A change that leaves the verdict alone
    // is stored silently.
    const bool wasReduced = settings_.reduced();
    settings_ = settings;
    if (settings_.reduced() != wasReduced) emit changed(settings_.reduced());
}

}  // namespace yipp
