/*
 * Loads vector glyphs from the resources and draws them at a point size, with resized copies
 * sharing one parsed renderer.
 */
#include "app/dog/symbol_glyph.hpp"

#include <QFile>
#include <QSvgRenderer>

#include "app/desktop/session/resource_init.hpp"

namespace yipp {
namespace {

constexpr double unitsPerPoint = 100.0;  // glyph units per point of point size

}  // namespace

std::optional<SymbolGlyph> SymbolGlyph::load(const std::string& name, double pointSize) {
    initResources();
    const QString path = QStringLiteral(":/glyphs/%1.svg").arg(QString::fromStdString(name));
    if (!QFile::exists(path)) return std::nullopt;
    auto renderer = std::make_shared<QSvgRenderer>(path);
    // An empty view box would give the glyph no size to place or draw, so it counts as a failed
    // load.
    if (!renderer->isValid() || renderer->viewBoxF().isEmpty()) return std::nullopt;
    return SymbolGlyph(std::move(renderer), pointSize);
}

SymbolGlyph SymbolGlyph::resized(double pointSize) const {
    return SymbolGlyph(renderer_, pointSize);
}

QSizeF SymbolGlyph::size() const {
    // A 120 by 100 view box at 11.5 points measures 13.8 by 11.5.
    return renderer_->viewBoxF().size() * (pointSize_ / unitsPerPoint);
}

void SymbolGlyph::render(QPainter& painter, const QRectF& bounds) const {
    renderer_->render(&painter, bounds);
}

}  // namespace yipp
