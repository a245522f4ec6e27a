#pragma once

#include <memory>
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

    const std::vector<std::shared_ptr<Skin>>& all() const { return all_; }
    // The skin with exactly this id; any other id, empty included, gives the default skin.
    std::shared_ptr<Skin> skin(std::string_view id) const;

private:
    std::vector<std::shared_ptr<Skin>> all_;
};

}  // namespace yipp
