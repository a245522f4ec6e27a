#pragma once

#include <QGroupBox>
#include <QPointer>
#include <memory>

#include "app/settings/settings_services.hpp"

class QLabel;
class QPushButton;
class QSpinBox;

namespace yipp {

class SettingsNotifier;

// The "History" section: how many days the history keeps, clearing it, and a line when
// history is paused (a full disk, a locked file, a read-only folder) while watching goes on,
// with a button to try again at once. Showing the section tries again too.
class HistorySettings : public QGroupBox {
    Q_OBJECT

public:
    explicit HistorySettings(const SettingsServices& services, QWidget* parent = nullptr);

    // What the status line says for the writer's state; empty while history is kept.
    static QString statusText(bool hasWriter, const std::optional<HistoryProblem>& problem);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void askToClear();
    void refreshDays();
    void refreshStatus();

    std::shared_ptr<SettingsStore> settings_;
    QPointer<HistoryWriter> history_;
    ConfirmationPrompt confirm_;
    SettingsNotifier* notifier_;
    QSpinBox* keepDays_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* retry_ = nullptr;
    QLabel* status_ = nullptr;
    bool confirming_ = false;
    bool clearFailed_ = false;
};

}  // namespace yipp
