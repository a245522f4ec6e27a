/*
 * Recolours a mask by working on a copy of its alpha channel. A flood fill from the picture's
 * edges first finds the clear pixels that connect to the outside. The result is then built pixel
 * by pixel: the text colour at the mask's own alpha, laid over the base colour at an alpha taken
 * from the pixel's neighbourhood. Only pixels the fill reached get that base layer, which keeps
 * enclosed holes clear.
 */
#include "app/dog/template_image.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace yipp {
namespace {

// Alpha below this lets the outside flow through; faint anti-aliased edges do not close a hole.
constexpr int passableAlpha = 128;

class AlphaGrid {
public:
    // Converted to ARGB32 first, so that a scan line can be read as QRgb whatever format the mask
    // came in.
    explicit AlphaGrid(const QImage& image)
        : width_(image.width()),
          height_(image.height()),
          alpha_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < height_; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < width_; ++x) alpha_[index(x, y)] = qAlpha(line[x]);
        }
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    // Outside the picture counts as fully clear, so dilated() can look past an edge without checks
    // of its own.
    int at(int x, int y) const { return contains(x, y) ? alpha_[index(x, y)] : 0; }

    // Strongest alpha among a pixel and its eight neighbours.
    int dilated(int x, int y) const {
        int strongest = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) strongest = std::max(strongest, at(x + dx, y + dy));
        }
        return strongest;
    }

private:
    int width_;
    int height_;
    std::vector<int> alpha_;
};

// Pixels reachable from the border through clear pixels, stepping up, down, left and right.
std::vector<bool> outside(const AlphaGrid& grid) {
    std::vector<bool> reached(static_cast<std::size_t>(grid.width() * grid.height()), false);
    std::vector<std::pair<int, int>> pending;
    // A pixel is marked before it is queued, so it enters `pending` at most once and the loop
    // below must end.
    auto visit = [&](int x, int y) {
        if (!grid.contains(x, y) || grid.at(x, y) >= passableAlpha) return;
        if (reached[grid.index(x, y)]) return;
        reached[grid.index(x, y)] = true;
        pending.emplace_back(x, y);
    };
    // The fill starts from all four edges; a corner is visited twice, and the second visit stops
    // at the `reached` check.
    for (int x = 0; x < grid.width(); ++x) {
        visit(x, 0);
        visit(x, grid.height() - 1);
    }
    for (int y = 0; y < grid.height(); ++y) {
        visit(0, y);
        visit(grid.width() - 1, y);
    }
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
    return reached;
}

// `top` with alpha `topAlpha` composited over `bottom` with alpha `bottomAlpha` (0 to 255).
QRgb over(const QColor& top, int topAlpha, const QColor& bottom, int bottomAlpha) {
    // Example: a top alpha of 128 over a bottom alpha of 255 gives a = 0.502 and b = 0.498, so the
    // result is opaque and mixes both colours about evenly.
    const double a = topAlpha / 255.0;
    const double b = bottomAlpha / 255.0 * (1 - a);
    const double alpha = a + b;
    // With both layers clear there is no colour to weigh, and mix() would divide by zero.
    if (alpha <= 0) return qRgba(0, 0, 0, 0);
    auto mix = [&](int upper, int lower) { return qRound((upper * a + lower * b) / alpha); };
    return qRgba(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                 mix(top.blue(), bottom.blue()), qRound(alpha * 255));
}

}  // namespace

QImage templateImage(const QImage& mask, const QColor& text, const QColor& base) {
    const AlphaGrid grid(mask);
    const std::vector<bool> isOutside = outside(grid);
    QImage result(mask.size(), QImage::Format_ARGB32);
    for (int y = 0; y < grid.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < grid.width(); ++x) {
            // A clear outside pixel beside a mask pixel of alpha 255 gets the base colour at 255.
            // A faint outer edge pixel of alpha 100 gets the same backing, so text and base blend
            // there without a see-through seam.
            const int halo = isOutside[grid.index(x, y)] ? grid.dilated(x, y) : 0;
            line[x] = over(text, grid.at(x, y), base, halo);
        }
    }
    // A new image starts with a ratio of 1; without this copy a high-resolution mask would come
    // out at the wrong logical size.
    result.setDevicePixelRatio(mask.devicePixelRatio());
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace yipp
