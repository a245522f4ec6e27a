#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <functional>
#include <optional>

#include "app/desktop/watchers/motion_preference.hpp"

namespace yipp {

// The desktop's wish for less motion, as the settings portal tells it (GNOME's
// enable-animations and KDE's AnimationDurationFactor, with every later change). What the
// portal cannot answer is read once from the desktop itself: `gsettings` for GNOME, kdeglobals
// for KDE. Until an answer comes, motion is not reduced.
class DesktopMotionPreference : public MotionPreference {
    Q_OBJECT

public:
    struct Fallbacks {
        std::function<std::optional<bool>()> gnomeEnableAnimations;         // default: gsettings
        std::function<std::optional<double>()> kdeAnimationDurationFactor;  // default: kdeglobals
    };

    explicit DesktopMotionPreference(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                     Fallbacks fallbacks = {}, QObject* parent = nullptr);

    bool isReduced() const override { return settings_.reduced(); }
    const MotionSettings& settings() const { return settings_; }

private slots:
    // (namespace, key, value): a message, so that no argument type needs registering.
    void settingChanged(const QDBusMessage& message);
    void gnomeAnswered(const QDBusMessage& reply);
    void gnomeFailed();
    void kdeAnswered(const QDBusMessage& reply);
    void kdeFailed();

private:
    void ask(const char* group, const char* key, const char* answered, const char* failed);
    void apply(const QString& group, const QVariant& value);
    void update(MotionSettings settings);

    QDBusConnection bus_;
    Fallbacks fallbacks_;
    MotionSettings settings_;
};

}  // namespace yipp
