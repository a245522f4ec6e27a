#pragma once

#include <QDBusConnection>

#include "app/desktop/watchers/motion_preference.hpp"

namespace yipp {

// Motion as the desktop asks for it, and none while its screen saver or lock screen is up:
// nobody sees the tray then. Hears ActiveChanged of org.freedesktop.ScreenSaver (KDE, Xfce and
// others) and of org.gnome.ScreenSaver (GNOME) on the session bus; until one is heard, the
// screen counts as seen. Main thread only.
class ScreenSaverMotion : public MotionPreference {
    Q_OBJECT

public:
    // `desktop` may be null (motion is then reduced only while the screen saver is up); it
    // must outlive this object.
    explicit ScreenSaverMotion(MotionPreference* desktop,
                               const QDBusConnection& bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    bool isReduced() const override;
    bool screenSaverActive() const { return screenSaverActive_; }

private slots:
    void screenSaverChanged(bool active);

private:
    void republish();

    MotionPreference* desktop_;
    QDBusConnection bus_;
    bool screenSaverActive_ = false;
    bool published_;  // the answer last told, so a change is told once
};

}  // namespace yipp
