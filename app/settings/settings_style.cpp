/*
 * Each helper styles one widget at the moment of the call, through its font, its palette or a
 * style sheet. The font and palette helpers start from what the widget has now, so the effect of a
 * second makeSecondary or makeCaption call adds to the first.
 */
#include "app/settings/settings_style.hpp"

#include <QFont>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace yipp::SettingsStyle {

QColor secondaryColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    // Black on white gives 0 × 0.6 + 1 × 0.4 = 0.4 in each channel, a dark grey; white on black
    // gives 0.6.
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
    // A font sized in pixels reports -1 points and keeps its size; 10 points become 8.5.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.85);
    widget->setFont(font);
}

QColor destructiveColor() {
    return QColor(0xd7, 0x00, 0x15);
}

void makeDestructive(QPushButton* button) {
    // The darker red divides the brightness by 1.3 and serves both the border and the pressed
    // background.
    const QColor red = destructiveColor();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2;"
                       " border-radius: 4px; padding: 4px 14px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border: 2px solid palette(text); }")
            .arg(red.name(), red.darker(130).name()));
}

// The checked look needs a checkable button, which the caller sets up.
void makeSegment(QPushButton* button) {
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(button); color: palette(button-text);"
        " border: 1px solid palette(mid); padding: 4px 14px; }"
        "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border: 2px solid palette(highlight); }"
        // The keyboard focus as a frame of the text colour, on a chosen segment as well.
        "QPushButton:focus { border: 2px solid palette(text); }"));
}

}  // namespace yipp::SettingsStyle
