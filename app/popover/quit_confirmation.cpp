/*
 * Asks a yes-or-no question in a row of its own and reports the answer as a signal. ask() stores
 * whether the question is about killing, words the text and the confirm button to match, and shows
 * the widget; it can be called again while shown to reword it. force_ holds a value just while a
 * question is open, and dismiss() clears it and hides the widget without a signal.
 */
#include "app/popover/quit_confirmation.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/popover/popover_style.hpp"

namespace yipp {

namespace {

constexpr double textSize = 10;

}  // namespace

QuitConfirmation::QuitConfirmation(QWidget* parent)
    : QWidget(parent),
      question_(new QLabel(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      confirm_(new QPushButton(this)) {
    question_->setTextFormat(Qt::PlainText);  // it holds a name from another program
    question_->setWordWrap(true);
    question_->setFont(PopoverStyle::font(textSize));
    for (QPushButton* button : {cancel_, confirm_}) {
        button->setFont(PopoverStyle::font(textSize));
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
    }
    confirm_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 4px; padding: 1px 8px; }")
            .arg(PopoverStyle::red().name()) +
        PopoverStyle::focusFrame("QPushButton"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Closing comes before the signal, so a handler that calls ask() again keeps its new
        // question open.
        dismiss();
        emit cancelled();
    });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        // Copied before dismiss() clears it; read afterwards, a confirmed kill would be reported
        // as a plain quit.
        const bool force = force_.value_or(false);
        dismiss();
        emit confirmed(force);
    });
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(question_, 1);
    line->addWidget(cancel_);
    line->addWidget(confirm_);
    // An explicit hide keeps the question from appearing along with its parent when that is shown.
    hide();
}

void QuitConfirmation::ask(const QString& name, std::size_t count, bool force) {
    force_ = force;
    // The texts are joined with + so that a name holding something like "%1" stays as it is, where
    // chained arg() calls could replace it.
    const QString number = QString::number(count);
    if (force) {
        question_->setText(QStringLiteral("Force kill all ") + number + QStringLiteral(" ") + name +
                           QStringLiteral(" processes? Unsaved work is lost."));
        confirm_->setText(QStringLiteral("Kill ") + number);
    } else {
        question_->setText(QStringLiteral("Quit all ") + number + QStringLiteral(" ") + name +
                           QStringLiteral(" processes?"));
        confirm_->setText(QStringLiteral("Quit ") + number);
    }
    show();
}

void QuitConfirmation::dismiss() {
    force_.reset();
    hide();
}

}  // namespace yipp
