/*
 * Supplies the fonts, colours, focus rule and glyph pictures that the popover's widgets share. No
 * state is kept: the dimmed and accent colours come from the palette passed in, and the font
 * starts from the application's font at the time of the call. An icon is built from the same
 * drawing as a single glyph, once per pixel ratio, and a name that cannot be loaded ends as a null
 * pixmap or an empty icon.
 */
#include "app/popover/popover_style.hpp"

#include <QApplication>
#include <QPainter>
#include <cmath>

#include "app/dog/dog_palette.hpp"
#include "app/dog/symbol_glyph.hpp"

namespace yipp {

namespace {

constexpr int secondaryAlpha = 150;  // of 255

}  // namespace

QFont PopoverStyle::font(double pixels, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Qt takes whole pixel sizes, so a fraction is rounded to the nearest: 12.6 becomes 13.
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    font.setWeight(weight);
    return font;
}

QColor PopoverStyle::secondary(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlpha(secondaryAlpha);
    return color;
}

QColor PopoverStyle::accent(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}

QString PopoverStyle::focusFrame(const char* selector) {
    return QString::fromLatin1(selector) +
           QStringLiteral(":focus { border: 2px solid palette(text); border-radius: 4px; }");
}

QColor PopoverStyle::red() {
    return SystemColors::red();
}

QColor PopoverStyle::orange() {
    return SystemColors::orange();
}

QPixmap PopoverStyle::glyph(const std::string& name, double pixels, const QColor& color,
                            double devicePixelRatio) {
    // A glyph's em is its height, so a glyph `pixels` tall is loaded at that point size.
    const std::optional<SymbolGlyph> loaded = SymbolGlyph::load(name, pixels);
    if (!loaded) return {};
    const QSizeF size = loaded->size();
    // Rounded up so that no part of a pixel is cut off: 14.3 wide at ratio 2 is 28.6, which gives
    // 29.
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    loaded->render(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    // Only the glyph's coverage counts; the colour is ours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    // Set after painting, so the drawing above works in raw device pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(image);
}

QIcon PopoverStyle::glyphIcon(const std::string& name, double pixels, const QColor& color) {
    QIcon icon;
    for (const double ratio : {1.0, 2.0}) {
        const QPixmap pixmap = glyph(name, pixels, color, ratio);
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace yipp
