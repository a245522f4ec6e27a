/*
 * The day count and the history's state take separate paths through this section. A new day count
 * goes from the spin box into the settings store, and a change in the store comes back through the
 * notifier into the spin box. The status line and the retry button are redrawn from the writer's
 * current problem whenever the writer reports a change or the end of a clear. The writer may be
 * null or go away, so it is checked before each use.
 */
#include "app/settings/history_settings.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/coordination/settings_notifier.hpp"
#include "app/settings/confirmation_box.hpp"
#include "app/settings/settings_style.hpp"
#include "app/widgets/wheel_guard.hpp"

namespace yipp {

HistorySettings::HistorySettings(const SettingsServices& services, QWidget* parent)
    : QGroupBox("History", parent),
      settings_(services.settings),
      history_(services.history),
      confirm_(services.confirm),
      notifier_(new SettingsNotifier(services.settings, this)) {
    setObjectName("historySection");
    // Calling an empty std::function throws, so the fallback must be in place before the first
    // click.
    if (!confirm_) confirm_ = showConfirmationBox;

    keepDays_ = new QSpinBox(this);
    keepDays_->setObjectName("historyKeepDays");
    keepDays_->setPrefix("Keep history for ");
    keepDays_->setSuffix(" days");
    // Set before valueChanged is connected: a spin box starts at 0, and raising it to a higher
    // lower bound emits the signal, which would overwrite the stored days.
    keepDays_->setRange(static_cast<int>(SettingsStore::historyKeepDaysRange.lower),
                        static_cast<int>(SettingsStore::historyKeepDaysRange.upper));
    WheelGuard::guard(keepDays_);
    connect(keepDays_, &QSpinBox::valueChanged, this,
            [this](int days) { settings_->setHistoryKeepDays(days); });

    clear_ = new QPushButton("Clear History…", this);
    clear_->setObjectName("clearHistory");
    connect(clear_, &QPushButton::clicked, this, &HistorySettings::askToClear);

    retry_ = new QPushButton("Try Again", this);
    retry_->setObjectName("retryHistory");
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (history_) history_->retryNow();
    });

    status_ = new QLabel(this);
    status_->setObjectName("historyStatus");
    status_->setWordWrap(true);
    SettingsStyle::makeCaption(status_);
    SettingsStyle::makeSecondary(status_);

    auto* row = new QHBoxLayout;
    row->addWidget(keepDays_);
    row->addStretch();
    row->addWidget(clear_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(retry_, 0, Qt::AlignTop);
    layout->addLayout(statusRow);
    auto* privacy = new QLabel("History stays on your computer.", this);
    SettingsStyle::makeCaption(privacy);
    SettingsStyle::makeSecondary(privacy);
    layout->addWidget(privacy);

    connect(notifier_, &SettingsNotifier::changed, this, [this](SettingsField field) {
        if (field == SettingsField::historyKeepDays) refreshDays();
    });
    if (history_) {
        connect(history_.data(), &HistoryWriter::problemChanged, this,
                &HistorySettings::refreshStatus);
        // The outcome is remembered until the next clear reports, so later redraws of the status
        // still know of a failure.
        connect(history_.data(), &HistoryWriter::cleared, this, [this](bool succeeded) {
            clearFailed_ = !succeeded;
            refreshStatus();
        });
    }
    // The signals above bring only later changes, so the first values are read here, once all the
    // widgets exist.
    refreshDays();
    refreshStatus();
}

QString HistorySettings::statusText(bool hasWriter, const std::optional<HistoryProblem>& problem) {
    if (!hasWriter) return "History is off: there is no folder to keep it in.";
    if (!problem) return {};
    return QString("History is paused: %1. The dog tries again every minute; watching goes on.")
        .arg(QString::fromUtf8(describe(*problem)));
}

void HistorySettings::refreshDays() {
    // Without the blocker, showing the stored number would emit valueChanged and write it back to
    // the store.
    const QSignalBlocker blocker(keepDays_);
    keepDays_->setValue(static_cast<int>(settings_->historyKeepDays()));
}

void HistorySettings::refreshStatus() {
    QString text = statusText(history_ != nullptr,
                              history_ ? history_->problem() : std::optional<HistoryProblem>());
    // A missing writer or a pause takes precedence; a failed clear shows only when there is
    // neither.
    if (text.isEmpty() && clearFailed_) text = "Clearing history failed.";
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
    // A failed clear alone brings no retry button, since retrying needs a current problem.
    retry_->setVisible(history_ && history_->problem().has_value());
}

void HistorySettings::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // Whoever opens the settings may just have made room or closed the other program.
    if (history_) history_->retryNow();
}

void HistorySettings::askToClear() {
    // Clicks are dropped while a question is open. The flag falls only in the answer, so a prompt
    // that never answers would leave the button dead.
    if (confirming_ || !history_) return;
    confirming_ = true;
    const Confirmation question{
        .title = "Clear the whole history?",
        .message = "What every app used and everything the dog said is removed.",
        .destructiveAction = "Clear",
    };
    // The section may be destroyed before the answer comes; the guarded pointer is then null and
    // the answer is ignored.
    QPointer<HistorySettings> self(this);
    confirm_(this, question, [self](bool confirmed) {
        if (self == nullptr) return;
        self->confirming_ = false;
        if (confirmed && self->history_) self->history_->clear();
    });
}

}  // namespace yipp
