#include "app/dog/symbol_skin.hpp"

#include <QPainter>
#include <cmath>

#include "app/dog/template_image.hpp"

namespace yipp {
namespace {

constexpr double frameZoom = 1;     // 24 x 18 points in the tray
constexpr double portraitZoom = 3;  // 72 x 54 points

}  // namespace

QImage SymbolSkin::render(const SymbolDog::Pose& pose, double zoom, const QColor& ink,
                          double devicePixelRatio) {
    QImage image(static_cast<int>(std::ceil(SymbolDog::width * zoom * devicePixelRatio)),
                 static_cast<int>(std::ceil(SymbolDog::height * zoom * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolDog::resolve(pose, zoom).draw(painter, QPointF(0, 0), ink);
    return image;
}

bool SymbolSkin::isTemplate(const SymbolDog::Pose& pose) {
    return !pose.dogColor && (!pose.badge || !pose.badgeColor);
}

const std::vector<SkinImage>& SymbolSkin::frames(DogMood mood) {
    return frameCache_.value(mood, [&] {
        std::vector<SkinImage> list;
        for (const SymbolDog::Pose& pose : SymbolDog::poses(mood)) {
            const bool asTemplate = isTemplate(pose);
            const QColor ink = asTemplate ? QColor(0, 0, 0) : palette_.text;
            QImage image = render(pose, frameZoom, ink, palette_.devicePixelRatio);
            if (asTemplate) image = templateImage(image, palette_.text, palette_.base);
            list.push_back(SkinImage{std::move(image), asTemplate});
        }
        return list;
    });
}

const SkinImage& SymbolSkin::portrait(DogMood mood) {
    return portraitCache_.value(mood, [&] {
        const SymbolDog::Pose pose = SymbolDog::poses(mood).front();
        return SkinImage{render(pose, portraitZoom, palette_.text, palette_.devicePixelRatio),
                         false};
    });
}

}  // namespace yipp
