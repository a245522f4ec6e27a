#pragma once

#include <QObject>
#include <optional>
#include <string_view>

namespace yipp {

// What the desktop's own settings say about animations; each is absent where it says nothing.
struct MotionSettings {
    std::optional<bool> gnomeEnableAnimations;         // org.gnome.desktop.interface
    std::optional<double> kdeAnimationDurationFactor;  // kdeglobals [KDE]; 0 means instant

    // Animations off in GNOME, or made instant in KDE.
    bool reduced() const;

    friend bool operator==(const MotionSettings&, const MotionSettings&) = default;
};

// kdeglobals' [KDE] AnimationDurationFactor, when the text has a number there.
std::optional<double> kdeAnimationDurationFactor(std::string_view kdeglobals);
// The answer of `gsettings get` for a boolean key.
std::optional<bool> gsettingsBoolean(std::string_view answer);

// Whether the desktop asks for less motion, and when that changes. Main thread only.
class MotionPreference : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isReduced() const = 0;

signals:
    void changed(bool reduced);
};

}  // namespace yipp
