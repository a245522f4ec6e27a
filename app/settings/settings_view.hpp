#pragma once

#include <QWidget>

#include "app/settings/settings_services.hpp"

class QLabel;
class QTabWidget;

namespace yipp {

class DogSettings;
class ExceptionSettings;
class GeneralSettings;

// The settings window's content: three tabs inside a 20-point margin, fixed at 480 × 480,
// tall enough for the General tab to show all of its sections with "Advanced" folded.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{480, 480};  // points
    static constexpr int margin = 20;            // points around the tabs

    // Shown under the tabs while the settings file cannot be written.
    static constexpr const char* saveFailedText =
        "Settings can\u2019t be saved: the settings file is not writable.";

    explicit SettingsView(const SettingsServices& services, QWidget* parent = nullptr);
    ~SettingsView() override;

    QTabWidget* tabs() const { return tabs_; }
    GeneralSettings* general() const { return general_; }
    DogSettings* dog() const { return dog_; }
    ExceptionSettings* exceptions() const { return exceptions_; }
    QLabel* saveProblem() const { return saveProblem_; }

private:
    void refreshSaveProblem();

    std::shared_ptr<SettingsStore> settings_;
    SettingsStore::ObserverToken token_;
    QTabWidget* tabs_;
    GeneralSettings* general_;
    DogSettings* dog_;
    ExceptionSettings* exceptions_;
    QLabel* saveProblem_;
};

}  // namespace yipp
