#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QSvgRenderer;

namespace yipp {

// A named vector glyph from the resources (":/glyphs/<name>.svg") set at a point size. Glyphs
// are drawn on a 100-unit em, so a glyph's size in points is its view box times the point
// size over 100.
class SymbolGlyph {
public:
    // No glyph of that name, or one that does not parse, gives nothing.
    static std::optional<SymbolGlyph> load(const std::string& name, double pointSize);

    // The same glyph at another point size.
    SymbolGlyph resized(double pointSize) const;

    double pointSize() const { return pointSize_; }
    QSizeF size() const;  // points
    void render(QPainter& painter, const QRectF& bounds) const;

private:
    SymbolGlyph(std::shared_ptr<QSvgRenderer> renderer, double pointSize)
        : renderer_(std::move(renderer)), pointSize_(pointSize) {}

    std::shared_ptr<QSvgRenderer> renderer_;
    double pointSize_;
};

}  // namespace yipp
