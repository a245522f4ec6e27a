#pragma once

#include <QSizeF>
#include <string>
#include <string_view>
#include <vector>

#include "app/dog/skin_image.hpp"
#include "core/judgement/dog_mood.hpp"

namespace yipp {

// One look of the dog. Skins live as long as their registry and draw each picture once:
// the same mood always gives back the same cached pictures.
class Skin {
public:
    virtual ~Skin() = default;

    virtual std::string_view id() const = 0;
    virtual std::string_view displayName() const = 0;
    // The tray animation for a mood, in playing order; never empty.
    virtual const std::vector<SkinImage>& frames(DogMood mood) = 0;
    virtual double frameDuration(DogMood mood) const;  // seconds per frame
    // A larger still picture, for the popover header and the settings previews.
    virtual const SkinImage& portrait(DogMood mood) = 0;
    virtual const SkinImage& iconArt() = 0;
    // Pixel art is only ever enlarged by whole factors and without smoothing.
    virtual bool isPixelArt() const = 0;
    virtual std::string_view barkSoundName() const = 0;
    virtual std::vector<std::string> extraBarkLines() const = 0;

    // The size, in points, at which to show a picture of `image` points inside a box of
    // `fitting` points, keeping its proportions.
    QSizeF displaySize(const QSizeF& image, const QSizeF& fitting) const;
    QSizeF displaySize(const SkinImage& image, const QSizeF& fitting) const {
        return displaySize(image.size(), fitting);
    }
};

}  // namespace yipp
