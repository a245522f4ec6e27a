/*
 * Lays out a name, a CPU figure and a blank the size of a quit button in one line, and redraws the
 * figure from an entity. The static functions work from the entity alone, so the decision to show
 * the line can come before the widget exists. Redrawing does not repeat that check: it formats
 * whatever figure it is given.
 */
#include "app/popover/finished_processes_row.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "app/popover/popover_style.hpp"
#include "app/popover/quit_button.hpp"
#include "app/text/formatting.hpp"
#include "app/widgets/tabular_number_label.hpp"

namespace yipp {

namespace {

constexpr double nameSize = 11;
constexpr double valueSize = 10;
constexpr int itemSpacing = 6;
constexpr double smallestShown = 0.5;  // percent; rounds to "1%"

}  // namespace

FinishedProcessesRow::FinishedProcessesRow(QWidget* parent)
    : QWidget(parent),
      name_(new QLabel(QString::fromUtf8(title), this)),
      value_(new TabularNumberLabel(this)) {
    name_->setFont(PopoverStyle::font(nameSize));
    QPalette secondary = name_->palette();
    secondary.setColor(QPalette::WindowText, PopoverStyle::secondary(palette()));
    name_->setPalette(secondary);
    value_->setFont(PopoverStyle::font(valueSize));
    value_->setColor(PopoverStyle::secondary(palette()));
    // Nothing to quit: an empty place where the process lines have their button keeps the
    // figures in one column.
    auto* place = new QuitButton(true, this);
    // A hidden widget normally gives up its place in the layout, which would let the figure slide
    // right. The policy is a copy, so it has to be set back to take effect.
    QSizePolicy keepPlace = place->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    place->setSizePolicy(keepPlace);
    place->hide();

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(itemSpacing);
    line->addWidget(name_, 1);
    line->addWidget(value_);
    line->addWidget(place);
}

bool FinishedProcessesRow::shows(const Entity& entity) {
    // The bound is inclusive: 0.5 gets a line, 0.49 does not.
    return entity.finishedCpuPercent >= smallestShown;
}

std::string FinishedProcessesRow::valueText(const Entity& entity) {
    return Formatting::value(entity.finishedCpuPercent, Resource::cpu);
}

void FinishedProcessesRow::present(const Entity& entity) {
    valueText_ = QString::fromStdString(valueText(entity));
    value_->setText(valueText_);
}

QString FinishedProcessesRow::name() const {
    return name_->text();
}

QString FinishedProcessesRow::valueText() const {
    return valueText_;
}

}  // namespace yipp
