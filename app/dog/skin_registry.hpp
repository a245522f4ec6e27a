#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/dog/dog_palette.hpp"
#include "app/dog/skin.hpp"

namespace yipp {

// Every look of the dog, in the order the breed picker shows them. The shell owns one registry
// for the palette it draws with; skins and their cached pictures live as long as it does.
class SkinRegistry {
public:
    static constexpr std::string_view defaultID = "symbol";

    explicit SkinRegistry(const DogPalette& palette = {});
    // A registry that follows the application's palette: asked for its skins after the desktop
    // switched between light and dark, it first draws them all afresh. Skins handed out
    // earlier keep their old pictures; ask again for the new ones.
    static std::shared_ptr<SkinRegistry> followingApplication();

    // The tray frames' colours; none: the palette's text and base. A change draws every skin
    // afresh; skins handed out earlier keep their old pictures.
    void setTrayInk(const std::optional<TrayInk>& ink);

    const std::vector<std::shared_ptr<Skin>>& all() const;
    // The skin with exactly this id; any other id, empty included, gives the default skin.
    std::shared_ptr<Skin> skin(std::string_view id) const;

private:
    static std::vector<std::shared_ptr<Skin>> makeSkins(const DogPalette& palette);
    void catchUpWithApplication() const;
    void adopt(const DogPalette& palette) const;

    bool followsApplication_ = false;
    std::optional<TrayInk> trayInk_;
    // Redrawn from const lookups when the application's palette moved on.
    mutable DogPalette palette_;
    mutable std::vector<std::shared_ptr<Skin>> all_;
};

}  // namespace yipp
