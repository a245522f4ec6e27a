/*
 * Wraps a skin and builds one paused picture from its first napping frame, on the first request
 * for frames. The main picture and each tray size go through the same marking, which finds the ink
 * colour, draws the picture faded and sets two solid bars in the corner.
 */
#include "app/dog/off_duty_skin.hpp"

#include <QPainter>
#include <algorithm>
#include <unordered_map>

namespace yipp {

namespace {

constexpr double fadedOpacity = 0.4;
constexpr int opaque = 255;

// Two upright bars, as media players draw "paused", filling the top right corner.
QImage markedPixels(const QImage& source) {
    if (source.isNull()) return source;
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const std::optional<QColor> ink = OffDutySkin::inkOf(source);
    const int side = std::min(image.width(), image.height());
    // At 22 by 22 pixels a bar is 2 wide and 9 high, the sign 6 wide with its left edge at 15. The
    // minimums keep the sign visible on tiny pictures.
    const int bar = std::max(1, side / 8);
    const int height = std::max(3, side * 9 / 20);
    const int signWidth = bar * 3;
    const QRect sign(image.width() - signWidth - 1, 1, signWidth, height);
    {
        QPainter painter(&image);
        painter.setOpacity(fadedOpacity);
        painter.drawImage(0, 0, source);
        painter.setOpacity(1);
        // The sign is drawn on a clear patch, so that the sleep marks under it do not show.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(sign.adjusted(-2, -1, 1, 1), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Without an ink colour the patch is still cleared but stays empty.
        if (ink) {
            painter.fillRect(QRect(sign.left(), sign.top(), bar, height), *ink);
            // QRect's right() is the last column inside, hence the + 1: at 22 pixels the bars fill
            // columns 15-16 and 19-20.
            painter.fillRect(QRect(sign.right() - bar + 1, sign.top(), bar, height), *ink);
        }
    }
    image.setDevicePixelRatio(source.devicePixelRatio());
    return image;
}

}  // namespace

// The id is read from inner_, not from the moved-from parameter; `inner` must not be null.
OffDutySkin::OffDutySkin(std::shared_ptr<Skin> inner)
    : inner_(std::move(inner)), id_(std::string(inner_->id()) + "-off-duty") {}

const std::vector<SkinImage>& OffDutySkin::frames(DogMood) {
    // Needs at least one napping frame, since front() on an empty vector is undefined.
    if (frames_.empty()) frames_.push_back(marked(inner_->frames(DogMood::napping).front()));
    return frames_;
}

SkinImage OffDutySkin::marked(const SkinImage& frame) {
    SkinImage result{.pixels = markedPixels(frame.pixels), .isTemplate = frame.isTemplate};
    // Marked one by one, so the bars are whole pixels at each size.
    for (const QImage& size : frame.traySizes) result.traySizes.push_back(markedPixels(size));
    return result;
}

std::optional<QColor> OffDutySkin::inkOf(const QImage& image) {
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    std::unordered_map<QRgb, int> counts;
    // Positions outside the picture count as not opaque, so edge pixels are never tallied.
    const auto isOpaque = [&plain](int x, int y) {
        return plain.rect().contains(x, y) && qAlpha(plain.pixel(x, y)) == opaque;
    };
    // Only pixels inside the drawing: a halo around a template's ink borders the clear.
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (isOpaque(x, y) && isOpaque(x - 1, y) && isOpaque(x + 1, y) && isOpaque(x, y - 1) &&
                isOpaque(x, y + 1))
                ++counts[plain.pixel(x, y)];
        }
    }
    if (counts.empty()) return std::nullopt;
    const auto most =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            // Ties go to the higher colour value, so the result does not hang on the map's order.
            return a.second < b.second || (a.second == b.second && a.first < b.first);
        });
    return QColor::fromRgba(most->first);
}

}  // namespace yipp
