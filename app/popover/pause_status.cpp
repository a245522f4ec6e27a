/*
 * Shows up to three lines about one app, each shown or hidden by its own part of the pause state
 * it is handed, while the widget as a whole follows that state's own summary. A press on the
 * button only runs the callback; the lines change at the next redraw.
 */
#include "app/popover/pause_status.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/popover/popover_style.hpp"
#include "app/text/pause_texts.hpp"

namespace yipp {

namespace {

constexpr double textSize = 10;

ElidedLabel* line(QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    label->setFont(PopoverStyle::font(textSize));
    // Without an explicit hide, showing the parent would show this still empty label too.
    label->hide();
    return label;
}

}  // namespace

PauseStatus::PauseStatus(QWidget* parent)
    : QWidget(parent),
      paused_(line(this)),
      resumeButton_(new QPushButton(QStringLiteral("Resume"), this)),
      yield_(line(this)),
      note_(line(this)) {
    resumeButton_->setFont(PopoverStyle::font(textSize, QFont::DemiBold));
    // Tab reaches the button, but clicking it does not take the focus.
    resumeButton_->setFocusPolicy(Qt::TabFocus);
    resumeButton_->hide();
    connect(resumeButton_, &QPushButton::clicked, this, [this] {
        // Looked up at each click, so the callback may be set or replaced after construction;
        // while it is empty a press does nothing.
        if (resume) resume();
    });
    auto* pausedLine = new QHBoxLayout;
    pausedLine->setContentsMargins(0, 0, 0, 0);
    pausedLine->addWidget(paused_, 1);
    pausedLine->addWidget(resumeButton_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(pausedLine);
    column->addWidget(yield_);
    column->addWidget(note_);
}

void PauseStatus::present(const RowPause& pause,
                          const std::function<std::string(Date)>& shortTime) {
    const bool isPaused = pause.paused;
    if (isPaused) {
        const auto& until = pause.until;
        // Without an end time the first argument is true and the time is empty. A missing
        // formatter also gives an empty time, since calling an empty std::function throws.
        paused_->setText(QString::fromStdString(
            PauseTexts::pausedLine(!until, until && shortTime ? shortTime(*until) : "")));
        paused_->setColor(PopoverStyle::accent(palette()));
    }
    paused_->setVisible(isPaused);
    resumeButton_->setVisible(isPaused);

    const YieldState yielding = pause.yield;
    yield_->setText(QString::fromStdString(PauseTexts::yieldLine(yielding)));
    yield_->setColor(PopoverStyle::secondary(palette()));
    yield_->setVisible(yielding != YieldState::none);

    const auto& note = pause.note;
    if (note) {
        note_->setText(QString::fromStdString(*note));
        note_->setColor(PopoverStyle::red());
    }
    note_->setVisible(note.has_value());
    setVisible(pause.showsAnything());
}

}  // namespace yipp
