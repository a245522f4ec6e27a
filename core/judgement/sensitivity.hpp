#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/judgement/limits.hpp"

namespace yipp {

// The five presets, from the most forgiving to the strictest; stored as their code.
enum class Sensitivity { chill = 0, relaxed = 1, balanced = 2, alert = 3, paranoid = 4 };

inline constexpr std::array<Sensitivity, 5> allSensitivities{
    Sensitivity::chill, Sensitivity::relaxed, Sensitivity::balanced, Sensitivity::alert,
    Sensitivity::paranoid};

constexpr int64_t code(Sensitivity sensitivity) {
    return static_cast<int64_t>(sensitivity);
}
std::optional<Sensitivity> sensitivityFromCode(int64_t value);
std::string_view displayName(Sensitivity sensitivity);
// The preset's column of limits.
Limits limits(Sensitivity sensitivity);

// Stored as its numeric code; decoding throws DecodingError.
void to_json(nlohmann::json& json, Sensitivity sensitivity);
void from_json(const nlohmann::json& json, Sensitivity& sensitivity);

}  // namespace yipp
