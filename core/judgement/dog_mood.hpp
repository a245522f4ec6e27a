#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace yipp {

// The dog's mood, derived tick by tick from the breaches.
enum class DogMood { napping, sniffing, growling, barking, sulking, proud };

inline constexpr std::array<DogMood, 6> allDogMoods{DogMood::napping,  DogMood::sniffing,
                                                    DogMood::growling, DogMood::barking,
                                                    DogMood::sulking,  DogMood::proud};

constexpr std::string_view toString(DogMood mood) {
    switch (mood) {
        case DogMood::napping:
            return "napping";
        case DogMood::sniffing:
            return "sniffing";
        case DogMood::growling:
            return "growling";
        case DogMood::barking:
            return "barking";
        case DogMood::sulking:
            return "sulking";
        case DogMood::proud:
            return "proud";
    }
    return "napping";
}

constexpr std::optional<DogMood> dogMoodFromString(std::string_view text) {
    for (DogMood mood : allDogMoods) {
        if (toString(mood) == text) return mood;
    }
    return std::nullopt;
}

}  // namespace yipp
