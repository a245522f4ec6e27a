#pragma once

#include <QColor>
#include <QImage>
#include <utility>

#include "app/dog/dog_palette.hpp"
#include "app/dog/mood_cache.hpp"
#include "app/dog/skin.hpp"
#include "app/dog/symbol_dog.hpp"

namespace yipp {

// "Classic", the default look: a dog glyph with a small badge glyph in the opposite corner.
class SymbolSkin final : public Skin {
public:
    explicit SymbolSkin(DogPalette palette) : palette_(std::move(palette)) {}

    std::string_view id() const override { return "symbol"; }
    std::string_view displayName() const override { return "Classic"; }
    const std::vector<SkinImage>& frames(DogMood mood) override;
    const SkinImage& portrait(DogMood mood) override;
    const SkinImage& iconArt() override { return portrait(DogMood::napping); }
    bool isPixelArt() const override { return false; }
    std::string_view barkSoundName() const override { return "bark-pixel"; }
    std::vector<std::string> extraBarkLines() const override { return {}; }

    // The pose on a clear 24 x 18 picture (times zoom), parts without a fixed colour in `ink`.
    static QImage render(const SymbolDog::Pose& pose, double zoom, const QColor& ink,
                         double devicePixelRatio);
    // The pose drawn for the tray on a square `side` device pixels across: the dog glyph as
    // wide as the square allows, standing at the bottom, and the badge drawn cell by cell at
    // the top, since a badge glyph only a few pixels high blurs into a smudge.
    static QImage drawnForTray(const SymbolDog::Pose& pose, int side, const QColor& ink);
    // A pose that uses no fixed colour can be shown as a template.
    static bool isTemplate(const SymbolDog::Pose& pose);

private:
    DogPalette palette_;
    MoodCache<std::vector<SkinImage>> frameCache_;
    MoodCache<SkinImage> portraitCache_;
};

}  // namespace yipp
