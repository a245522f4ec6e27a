#pragma once

#include <QColor>

class QPalette;
class QPushButton;
class QWidget;

namespace yipp::SettingsStyle {

// Text that matters less: the text colour faded toward the background.
QColor secondaryColor(const QPalette& palette);
void makeSecondary(QWidget* widget);
// A bold heading line.
void makeHeadline(QWidget* widget);
// A small line under a control.
void makeCaption(QWidget* widget);
// A button whose action cannot be undone: white on red.
void makeDestructive(QPushButton* button);
// Buttons of a one-of-several choice whose chosen one stands out in the palette's highlight,
// legible in light and dark palettes alike.
void makeSegment(QPushButton* button);
QColor destructiveColor();

}  // namespace yipp::SettingsStyle
