#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app/settings/settings_services.hpp"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

namespace yipp {

class MoodPreview;
class SettingsNotifier;

// The Dog tab: the breed (skin), how it looks in each mood, the tray dog's ink and whether a
// bark also comes as a notification. The choice goes
// to the store, which the shell watches to re-dress the tray dog and the application icon.
class DogSettings : public QWidget {
    Q_OBJECT

public:
    explicit DogSettings(const SettingsServices& services, QWidget* parent = nullptr);

    const std::vector<MoodPreview*>& previews() const { return previews_; }
    // The breed buttons in registry order.
    std::vector<QAbstractButton*> breedButtons() const;
    // The tray ink buttons: automatic, light, dark.
    std::vector<QAbstractButton*> trayInkButtons() const;
    QCheckBox* barkNotificationsBox() const { return barkNotifications_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeBreedPicker();
    QWidget* makePreviewStrip();
    QWidget* makeTrayInkPicker();
    QWidget* makeBarkNotifications();
    void refresh();

    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<const SkinRegistry> skins_;
    SettingsNotifier* notifier_;
    QButtonGroup* breeds_ = nullptr;
    QButtonGroup* trayInks_ = nullptr;
    QCheckBox* barkNotifications_ = nullptr;
    std::vector<MoodPreview*> previews_;
};

}  // namespace yipp
