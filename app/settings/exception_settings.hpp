#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_services.hpp"

class QComboBox;
class QLocale;
class QVBoxLayout;

namespace yipp {

class SettingsNotifier;

// The Exceptions tab: apps with bigger bowls, apps always ignored, apps snoozed, each with a
// way to undo it, and a confirmed way to forget what the dog learned about every app.
class ExceptionSettings : public QWidget {
    Q_OBJECT

public:
    explicit ExceptionSettings(const SettingsServices& services, QWidget* parent = nullptr);

    // The name shown for a key: the app's name when `appName` knows it, else the bundle
    // identifier; an executable's name as the popover shows it, else its file name.
    static std::string label(const EntityKey& key, const AppNameLookup& appName,
                             const ProcessNameLookup& processName = {});
    // Keys by label in plain string order (capitals before small letters).
    static std::vector<EntityKey> sortedByLabel(std::vector<EntityKey> keys,
                                                const AppNameLookup& appName,
                                                const ProcessNameLookup& processName = {});
    // "until " and the date in the locale's abbreviated date and short time.
    static QString untilText(Date date, const QLocale& locale);

    bool isConfirmingForget() const { return confirmingForget_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QVBoxLayout* addSection(QVBoxLayout* layout, const QString& header, const char* name);
    QWidget* makeForgetSection();
    void rebuild();
    void settingChanged(SettingsField field);
    void fillBowls();
    void fillIgnored();
    void fillSnoozed();
    QWidget* makeRow(QVBoxLayout* section, const EntityKey& key);
    void updateBowlTitles();
    void askToForget();

    std::shared_ptr<SettingsStore> settings_;
    std::function<void()> forgetUsual_;
    SettingsNotifier* notifier_;
    AltKeyMonitor* altKey_;
    uint64_t physicalMemory_;
    ConfirmationPrompt confirm_;
    AppNameLookup appName_;
    ProcessNameLookup processName_;
    bool confirmingForget_ = false;

    QVBoxLayout* bowlRows_ = nullptr;
    QVBoxLayout* ignoredRows_ = nullptr;
    QVBoxLayout* snoozedRows_ = nullptr;
    std::vector<QComboBox*> bowlPickers_;
};

}  // namespace yipp
