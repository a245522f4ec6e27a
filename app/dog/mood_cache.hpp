#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "core/judgement/dog_mood.hpp"

namespace yipp {

// One lazily made value per mood, kept for the life of its owner. References handed out
// stay valid, so asking twice gives the very same object.
template <typename Value>
class MoodCache {
public:
    template <typename Make>
    const Value& value(DogMood mood, Make&& make) {
        std::optional<Value>& slot = slots_[static_cast<std::size_t>(mood)];
        if (!slot) slot.emplace(make());
        return *slot;
    }

private:
    std::array<std::optional<Value>, allDogMoods.size()> slots_;
};

}  // namespace yipp
