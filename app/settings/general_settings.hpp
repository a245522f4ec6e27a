#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <string_view>

#include "app/settings/limit_field.hpp"
#include "app/settings/settings_services.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace yipp {

class SettingsNotifier;

// The General tab: how touchy the dog is, how often it patrols, how many rows the popover
// shows, the bark's mute switch and launch at login. Every control writes the store at once.
class GeneralSettings : public QWidget {
    Q_OBJECT

public:
    struct Pace {
        double seconds = 0;
        std::string_view name;
    };
    // The poll interval choices from the slowest, each with its name.
    static const std::array<Pace, 4>& paces();

    // One of the six limits the "Advanced" rows edit.
    enum class LimitPart {
        cpuThreshold,
        cpuWindow,
        memoryThreshold,
        memoryWindow,
        diskThreshold,
        diskWindow
    };

    explicit GeneralSettings(const SettingsServices& services, QWidget* parent = nullptr);
    ~GeneralSettings() override;

    // Gigabytes (2^30 bytes) per fraction of physical memory, inverted: 2^30 / memory.
    double fractionPerGB() const { return fractionPerGB_; }
    // Shows limits ÷ `scale`; stores min(max(shown, minShown) × scale, maxStored) into custom
    // limits, keeping the other fields as they are in force.
    LimitBinding limitBinding(LimitPart part, double scale, double minShown, double maxStored);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeSensitivitySection();
    QWidget* makeHabitsSection();
    QWidget* makePace();
    QWidget* makeLaunchErrorRow();
    void addLimitFields(QWidget* advanced);

    void refreshAll();
    void refresh(SettingsField field);
    void refreshSensitivity();
    void refreshPace();
    void launchAtLoginToggled(bool enabled);
    void syncLaunchAtLogin();
    void openAutostartFolder();

    std::shared_ptr<SettingsStore> settings_;
    SettingsNotifier* notifier_;
    AutostartEntry autostart_;
    UrlOpener openUrl_;
    AltKeyMonitor* altKey_;
    double fractionPerGB_;
    std::optional<QString> launchError_;

    QLabel* sensitivityHeading_ = nullptr;
    QSlider* sensitivitySlider_ = nullptr;
    QToolButton* advancedToggle_ = nullptr;
    std::array<LimitField*, 6> limitFields_{};
    QLabel* paceHeading_ = nullptr;
    QSlider* paceSlider_ = nullptr;
    QSpinBox* rowsShown_ = nullptr;
    QCheckBox* muteBark_ = nullptr;
    QCheckBox* launchAtLogin_ = nullptr;
    QWidget* launchErrorRow_ = nullptr;
    QLabel* launchErrorText_ = nullptr;
};

}  // namespace yipp
