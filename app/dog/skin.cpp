/*
 * Gives skins their default frame timing and the shared rule for fitting pictures into a box.
 */
#include "app/dog/skin.hpp"

#include <algorithm>
#include <cmath>

namespace yipp {

double Skin::frameDuration(DogMood mood) const {
    switch (mood) {
        case DogMood::napping:
            return 1.2;
        case DogMood::sniffing:
            return 0.6;
        case DogMood::growling:
            return 0.6;
        case DogMood::barking:
            return 0.25;
        case DogMood::sulking:
            return 0.6;
        case DogMood::proud:
            return 0.3;
    }
    return 1.2;
}

QSizeF Skin::displaySize(const QSizeF& image, const QSizeF& fitting) const {
    // An empty picture has no proportions to keep; showing nothing beats dividing by zero.
    if (image.width() <= 0 || image.height() <= 0) return QSizeF(0, 0);
    double scale = std::min(fitting.width() / image.width(), fitting.height() / image.height());
    scale = std::max(scale, 0.0);
    // A 72 by 48 portrait in a 200 by 100 box could grow 2.08 times; pixel art takes 2, giving 144
    // by 96. Below 1 the factor stays fractional, as flooring would make it zero.
    if (isPixelArt() && scale >= 1) scale = std::floor(scale);
    return QSizeF(image.width() * scale, image.height() * scale);
}

}  // namespace yipp
