#include "app/dog/app_icon_updater.hpp"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/desktop/session/resource_init.hpp"
#include "app/dog/self_caching_icon_engine.hpp"

namespace yipp {
namespace {

// On a 1000 pixel canvas the plate starts at 97.7 and is 804.6 wide, its corners have a radius of
// about 181, and the art stays about 88.5 away from its edges.
constexpr double plateInset = 0.0977;    // of the canvas, on each side
constexpr double cornerRadius = 0.225;   // of the plate's width
constexpr double artInset = 0.11;        // of the plate's width, on each side
constexpr double iconArtPixelRatio = 4;  // device pixels per point: more than any icon size needs

const QColor plateTop = QColor::fromRgbF(1.0f, 0.93f, 0.8f);       // pale cream
const QColor plateBottom = QColor::fromRgbF(0.98f, 0.62f, 0.28f);  // orange

// Black on white regardless of the theme, since the plate behind the art is always light.
DogPalette lightPalette() {
    return DogPalette{.text = QColor(0, 0, 0),
                      .base = QColor(255, 255, 255),
                      .devicePixelRatio = iconArtPixelRatio};
}

void drawPlate(QPainter& painter, const QRectF& plate) {
    QPainterPath path;
    const double radius = cornerRadius * plate.width();
    path.addRoundedRect(plate, radius, radius);
    QLinearGradient gradient(plate.topLeft(), plate.bottomLeft());
    gradient.setColorAt(0, plateTop);
    gradient.setColorAt(1, plateBottom);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, gradient);
}

void drawArt(QPainter& painter, const QRectF& plate, const SkinImage& art, bool isPixelArt) {
    const QSizeF artSize = art.size();
    // Without art only the plate is drawn; this also keeps the divisions below from dividing by
    // zero.
    if (artSize.isEmpty()) return;
    const double margin = artInset * plate.width();
    const QRectF inner = plate.adjusted(margin, margin, -margin, -margin);
    // The smaller ratio keeps the whole art inside without distorting it: art of 80 by 40 in a
    // square of 160 allows 2 by width and 4 by height, so it becomes 160 by 80.
    const double scale =
        std::min(inner.height() / artSize.height(), inner.width() / artSize.width());
    QRectF target(QPointF(0, 0), artSize * scale);
    target.moveCenter(plate.center());
    // Pixel art keeps its hard cell edges; other art may be smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !isPixelArt);
    painter.drawImage(target, art.pixels);
}

// The shipped icon at `size`, drawn sharp at any size as Qt's own SVG icons are.
QPixmap drawShipped(QSvgRenderer& renderer, const QSize& size) {
    const QSize fitted = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    if (!renderer.isValid() || fitted.isEmpty()) return {};
    QPixmap pixmap(fitted);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// The smallest of `pixmaps` that covers `size`, else the largest, scaled down to fit: how Qt
// picks among the pictures of an icon made of pictures.
QPixmap bestFit(const std::vector<QPixmap>& pixmaps, const QSize& size) {
    const auto area = [](const QSize& s) { return s.width() * s.height(); };
    const int wanted = area(size);
    const QPixmap* best = nullptr;
    for (const QPixmap& pixmap : pixmaps) {
        const int held = best ? area(best->size()) : 0;
        const int offered = area(pixmap.size());
        const bool better = offered >= wanted ? (held < wanted || offered < held)
                                              : (held < wanted && offered > held);
        if (!best || better) best = &pixmap;
    }
    if (!best) return {};
    if (best->width() <= size.width() && best->height() <= size.height()) return *best;
    return best->scaled(best->size().scaled(size, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

}  // namespace

AppIconUpdater::AppIconUpdater(IconSink setIcon)
    : setIcon_(std::move(setIcon)), lightSkins_(lightPalette()) {
    // An empty sink falls back to the application's window icon, so apply() can call it without a
    // check.
    if (!setIcon_) setIcon_ = [](const QIcon& icon) { QGuiApplication::setWindowIcon(icon); };
    initResources();
}

void AppIconUpdater::apply(const Skin& skin) {
    if (appliedSkinID_ == skin.id()) return;
    appliedSkinID_ = std::string(skin.id());
    if (skin.id() == "symbol") {
        setIcon_(shippedIcon());
        return;
    }
    setIcon_(composedIcon(skin.id()));
}

// Both icons keep their pictures out of Qt's shared pixmap cache: see SelfCachingIconEngine.
QIcon AppIconUpdater::shippedIcon() {
    auto renderer = std::make_shared<QSvgRenderer>(QString::fromLatin1(shippedIconPath));
    return QIcon(new SelfCachingIconEngine(
        [renderer](const QSize& size) { return drawShipped(*renderer, size); }, {}));
}

QIcon AppIconUpdater::composedIcon(std::string_view skinID) {
    Skin& lightSkin = *lightSkins_.skin(skinID);
    std::vector<QPixmap> pixmaps;
    QList<QSize> sizes;
    for (int side : composedSizes) {
        pixmaps.push_back(QPixmap::fromImage(compose(lightSkin, side)));
        sizes.push_back(pixmaps.back().size());
    }
    return QIcon(new SelfCachingIconEngine(
        [pixmaps = std::move(pixmaps)](const QSize& size) { return bestFit(pixmaps, size); },
        std::move(sizes)));
}

QImage AppIconUpdater::compose(Skin& skin, int side) {
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area around the plate is never painted.
    canvas.fill(Qt::transparent);
    const QRectF bounds(0, 0, side, side);
    const QRectF plate = bounds.adjusted(plateInset * side, plateInset * side, -plateInset * side,
                                         -plateInset * side);
    QPainter painter(&canvas);
    drawPlate(painter, plate);
    drawArt(painter, plate, skin.iconArt(), skin.isPixelArt());
    // The painter must let go of the canvas before it is returned.
    painter.end();
    return canvas;
}

}  // namespace yipp
