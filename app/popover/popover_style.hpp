#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <string>

namespace yipp {

// The popover's type sizes, colours and glyphs. Sizes are in logical pixels, which is what a
// point is on the desktop the texts were first measured on.
struct PopoverStyle {
    static constexpr int width = 380;
    static constexpr double alertTintOpacity = 0.08;

    // The application font at `pixels` pixels and the given weight.
    static QFont font(double pixels, QFont::Weight weight = QFont::Normal);

    // Dimmed text for second lines and values.
    static QColor secondary(const QPalette& palette);
    static QColor accent(const QPalette& palette);
    static QColor red();
    static QColor orange();
    // A style sheet rule that frames `selector` in the text colour while it has the keyboard
    // focus, for controls whose own sheets draw no focus.
    static QString focusFrame(const char* selector);

    // A named glyph from the resources, `pixels` tall, in one colour; null when there is none.
    static QPixmap glyph(const std::string& name, double pixels, const QColor& color,
                         double devicePixelRatio);
    // The same as an icon for buttons, sharp at 1x and 2x.
    static QIcon glyphIcon(const std::string& name, double pixels, const QColor& color);
};

}  // namespace yipp
