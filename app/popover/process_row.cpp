/*
 * Shows one process as a line with its name, CPU and memory figures and a quit button, with an
 * optional status line beneath. Each call to present() redraws the row and stores the owner,
 * sample and Alt state. A later press of the button hands those stored values to the row commands.
 */
#include "app/popover/process_row.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/popover/popover_style.hpp"
#include "app/text/formatting.hpp"
#include "app/widgets/display_text.hpp"

namespace yipp {

namespace {

constexpr double nameSize = 11;
constexpr double valueSize = 10;
constexpr int lineSpacing = 2;
constexpr int itemSpacing = 6;
// A middle dot; QString::fromStdString decodes the joined text as UTF-8, so this literal must be
// UTF-8 too.
constexpr const char* separator = " \u00B7 ";

}  // namespace

ProcessRow::ProcessRow(const RowCommands& commands, const PopoverEnvironment& environment,
                       QWidget* parent)
    : QWidget(parent),
      commands_(commands),
      environment_(environment),
      name_(new ElidedLabel(this)),
      value_(new TabularNumberLabel(this)),
      quit_(new QuitButton(true, this)),
      status_(new StatusText(this)) {
    name_->setFont(PopoverStyle::font(nameSize));
    value_->setFont(PopoverStyle::font(valueSize));
    value_->setColor(PopoverStyle::secondary(palette()));
    quit_->action = [this] { quit(); };

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(itemSpacing);
    // The stretch of 1 gives spare width to the name, keeping the figures and button at the right
    // edge.
    line->addWidget(name_, 1);
    line->addWidget(value_);
    line->addWidget(quit_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(lineSpacing);
    column->addLayout(line);
    column->addWidget(status_);
    // Hidden widgets take no room in the layout, so the row stays one line high until a status
    // arrives.
    status_->hide();
}

std::string ProcessRow::valueText(const ProcessSample& sample) {
    return Formatting::value(sample.cpuPercent, Resource::cpu) + separator +
           Formatting::value(static_cast<double>(sample.memoryBytes()), Resource::memory);
}

void ProcessRow::present(const EntityKey& owner, const ProcessSample& sample, bool altDown,
                         const std::optional<RowStatus>& status) {
    owner_ = owner;
    sample_ = sample;
    altDown_ = altDown;
    name_->setText(DisplayText::sanitized(sample.process.name));
    // Reads the label back, so it must follow setText() or the button would keep the previous
    // process's name.
    quit_->setSubject(name_->text());
    value_->setText(QString::fromStdString(valueText(sample)));
    quit_->setState(altDown, ProcessActions::canAct(sample, environment_.currentUID));

    if (!status) {
        status_->hide();
    } else {
        status_->setStatus(*status);
        status_->show();
    }
}

void ProcessRow::quit() {
    // Uses the Alt state from the last present(), not the keyboard's state at the press.
    commands_.quitProcess(sample_, owner_, altDown_);
}

}  // namespace yipp
