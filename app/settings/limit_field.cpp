/*
 * Shows one bound number in a text field and writes back what the user commits. The number comes
 * from the binding's read function and is formatted by shown(); commit() parses the text in the
 * widget's locale and passes it to the write function. The field is then filled from the binding
 * again, so it displays what was kept rather than what was typed.
 */
#include "app/settings/limit_field.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

#include "app/settings/settings_style.hpp"

namespace yipp {

namespace {

constexpr int fieldWidth = 80;  // points

}  // namespace

LimitField::LimitField(QString title, QString spoken, QString unit, LimitBinding value,
                       QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      value_(std::move(value)),
      editor_(new QLineEdit(this)),
      unit_(new QLabel(unit, this)) {
    editor_->setAccessibleName(spoken);
    editor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor_->setFixedWidth(fieldWidth);
    SettingsStyle::makeSecondary(unit_);
    unit_->setVisible(!unit.isEmpty());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_, 0, Qt::AlignVCenter);
    layout->addWidget(unit_, 0, Qt::AlignVCenter);
    layout->addStretch();

    connect(editor_, &QLineEdit::editingFinished, this, &LimitField::commit);
    refresh();
}

void LimitField::refresh() {
    editor_->setText(shown(value_.read(), locale()));
}

QString LimitField::shown(double value, const QLocale& locale) {
    // Rounding to tenths comes first and decides the digits: 2.04 becomes 2.0 and shows as "2",
    // while 2.06 becomes 2.1 and keeps its digit.
    const double rounded = std::round(value * 10) / 10;
    const int digits = rounded == std::floor(rounded) ? 0 : 1;
    return locale.toString(rounded, 'f', digits);
}

void LimitField::changeEvent(QEvent* event) {
    // The decimal separator may differ in the new locale, and commit() compares and parses in that
    // locale.
    if (event->type() == QEvent::LocaleChange) refresh();
    QWidget::changeEvent(event);
}

void LimitField::commit() {
    const QString text = editor_->text().trimmed();
    // Leaving the field untouched must not store the rounded number it shows.
    if (text == shown(value_.read(), locale())) return;
    bool ok = false;
    const double typed = locale().toDouble(text, &ok);
    // Out-of-range numbers are clamped by the binding; what is not a number is dropped.
    if (ok && std::isfinite(typed)) value_.write(typed);
    // Runs for rejected text too, which puts the bound value back in the field.
    refresh();
}

}  // namespace yipp
