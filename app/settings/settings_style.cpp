#include "app/settings/settings_style.hpp"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace yipp::SettingsStyle {

QColor secondaryColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    constexpr double weight = 0.6;  // of the text colour
    return QColor::fromRgbF(
        static_cast<float>(text.redF() * weight + back.redF() * (1 - weight)),
        static_cast<float>(text.greenF() * weight + back.greenF() * (1 - weight)),
        static_cast<float>(text.blueF() * weight + back.blueF() * (1 - weight)));
}

void makeSecondary(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, secondaryColor(palette));
    widget->setPalette(palette);
}

void makeHeadline(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void makeCaption(QWidget* widget) {
    QFont font = widget->font();
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.85);
    widget->setFont(font);
}

}  // namespace yipp::SettingsStyle
