#pragma once

#include <QColor>

class QWidget;
class QPalette;

namespace yipp::SettingsStyle {

// Text that matters less: the text colour faded toward the background.
QColor secondaryColor(const QPalette& palette);
void makeSecondary(QWidget* widget);
// A bold heading line.
void makeHeadline(QWidget* widget);
// A small line under a control.
void makeCaption(QWidget* widget);

}  // namespace yipp::SettingsStyle
