#pragma once

#include <QColor>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dog/skin.hpp"

namespace yipp {

// The tray dog while watching is paused: the skin's napping picture held still, faded, with a
// pause sign where the sleep marks were, so that off duty never passes for a nap. Every other
// picture is the wrapped skin's own.
class OffDutySkin final : public Skin {
public:
    explicit OffDutySkin(std::shared_ptr<Skin> inner);

    const std::shared_ptr<Skin>& inner() const { return inner_; }

    std::string_view id() const override { return id_; }
    std::string_view displayName() const override { return inner_->displayName(); }
    // One frame, whatever the mood: nothing is judged while off duty.
    const std::vector<SkinImage>& frames(DogMood mood) override;
    double frameDuration(DogMood mood) const override { return inner_->frameDuration(mood); }
    const SkinImage& portrait(DogMood mood) override { return inner_->portrait(mood); }
    const SkinImage& iconArt() override { return inner_->iconArt(); }
    bool isPixelArt() const override { return inner_->isPixelArt(); }
    std::string_view barkSoundName() const override { return inner_->barkSoundName(); }
    std::vector<std::string> extraBarkLines() const override { return inner_->extraBarkLines(); }

    // `frame` faded, with the pause sign in its top right corner in the picture's own ink.
    static SkinImage marked(const SkinImage& frame);
    // The colour most of the picture's inner opaque pixels have (a template's halo only rims
    // its ink); none in a picture without any.
    static std::optional<QColor> inkOf(const QImage& image);

private:
    std::shared_ptr<Skin> inner_;
    std::string id_;
    std::vector<SkinImage> frames_;
};

}  // namespace yipp
