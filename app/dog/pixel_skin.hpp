#pragma once

#include <QColor>
#include <QImage>
#include <utility>

#include "app/dog/dog_palette.hpp"
#include "app/dog/mood_cache.hpp"
#include "app/dog/pixel_art.hpp"
#include "app/dog/skin.hpp"

namespace yipp {

// "Pixel pup": the dog drawn from the hand-made grids of PixelArt. Tray frames are template
// silhouettes except when barking, which is drawn in red; portraits are always in colour.
class PixelSkin final : public Skin {
public:
    explicit PixelSkin(DogPalette palette) : palette_(std::move(palette)) {}

    std::string_view id() const override { return "pixel"; }
    std::string_view displayName() const override { return "Pixel pup"; }
    const std::vector<SkinImage>& frames(DogMood mood) override;
    const SkinImage& portrait(DogMood mood) override;
    const SkinImage& iconArt() override { return portrait(DogMood::napping); }
    bool isPixelArt() const override { return true; }
    std::string_view barkSoundName() const override { return "bark-pixel"; }
    std::vector<std::string> extraBarkLines() const override;

    // Draws `grid` with cells of `pixel` points: "#" in black for a template, else in `ink`;
    // "r" red; "p" pink; every other cell left clear. Cell edges fall on whole device pixels.
    static QImage render(const PixelGrid& grid, double pixel, bool isTemplate, const QColor& ink,
                         double devicePixelRatio);
    // The grid drawn for the tray on a square `side` device pixels across: whole pixels per
    // cell, centred, with a pixel to spare for the halo. Below 20 pixels, where even one pixel
    // per cell does not fit, the one-pixel drawing fills the width, shrunk without smoothing:
    // a column or two of cells goes, but none blurs.
    static QImage drawnForTray(const PixelGrid& grid, int side, bool isTemplate, const QColor& ink);

private:
    QColor inkFor(DogMood mood) const;
    SkinImage trayFrame(const PixelGrid& grid, DogMood mood) const;

    DogPalette palette_;
    MoodCache<std::vector<SkinImage>> frameCache_;
    MoodCache<SkinImage> portraitCache_;
};

}  // namespace yipp
