/*
 * Defines the moods of the dog, with a list to iterate over and a table that converts each mood to
 * text and back at compile time or run time.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/common/enum_names.hpp"

namespace yipp {

// The dog's mood, derived tick by tick from the breaches.
enum class DogMood { napping, sniffing, growling, barking, sulking, proud };

// A new mood belongs here and in the name table. The size must match the list, since an array with
// too few entries is padded with napping, the zero value.
inline constexpr std::array<DogMood, 6> allDogMoods{DogMood::napping,  DogMood::sniffing,
                                                    DogMood::growling, DogMood::barking,
                                                    DogMood::sulking,  DogMood::proud};

inline constexpr auto dogMoodNames = enumNames<DogMood>({{DogMood::napping, "napping"},
                                                         {DogMood::sniffing, "sniffing"},
                                                         {DogMood::growling, "growling"},
                                                         {DogMood::barking, "barking"},
                                                         {DogMood::sulking, "sulking"},
                                                         {DogMood::proud, "proud"}});

constexpr std::string_view toString(DogMood mood) {
    return dogMoodNames.toString(mood);
}

constexpr std::optional<DogMood> dogMoodFromString(std::string_view text) {
    return dogMoodNames.fromString(text);
}

}  // namespace yipp
