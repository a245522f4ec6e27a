/*
 * Supplies a fixed dark palette, light text on near-black surfaces with a blue highlight, so tests
 * of dark styling do not depend on the desktop's theme.
 */
#pragma once

#include <QColor>
#include <QPalette>

namespace yipp::testing {

// A desktop's dark theme, as the application palette it gives Qt.
inline QPalette darkPalette() {
    QPalette palette;
    // Without a colour group, setColor covers active, inactive and disabled alike, so disabled
    // text is as bright as active text.
    palette.setColor(QPalette::Window, QColor(40, 40, 44));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(30, 30, 32));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, QColor(60, 60, 64));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(30, 110, 220));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(120, 170, 255));
    return palette;
}

}  // namespace yipp::testing
