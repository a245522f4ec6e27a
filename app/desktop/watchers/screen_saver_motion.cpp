/*
 * Joins the desktop's wish for less motion with the screen saver's state. Either source may
 * change, and both lead to republish, which signals only when the joint answer differs from the
 * last one told.
 */
#include "app/desktop/watchers/screen_saver_motion.hpp"

namespace yipp {

// published_ is initialised from isReduced(), which reads desktop_ and screenSaverActive_; both
// must stay declared before it.
ScreenSaverMotion::ScreenSaverMotion(MotionPreference* desktop, const QDBusConnection& bus,
                                     QObject* parent)
    : MotionPreference(parent), desktop_(desktop), bus_(bus), published_(isReduced()) {
    if (desktop_) connect(desktop_, &MotionPreference::changed, this, [this] { republish(); });
    if (!bus_.isConnected()) return;
    const QString signal = QStringLiteral("ActiveChanged");
    for (const QString& interface :
         {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")}) {
        // Empty service and path match any sender.
        bus_.connect(QString(), QString(), interface, signal, this, SLOT(screenSaverChanged(bool)));
    }
}

bool ScreenSaverMotion::isReduced() const {
    return screenSaverActive_ || (desktop_ && desktop_->isReduced());
}

void ScreenSaverMotion::screenSaverChanged(bool active) {
    screenSaverActive_ = active;
    republish();
}

void ScreenSaverMotion::republish() {
    // If the desktop already reduces motion, a starting screen saver changes nothing and stays
    // silent.
    if (isReduced() == published_) return;
    published_ = isReduced();
    emit changed(published_);
}

}  // namespace yipp
