#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace yipp {

// A per-app allowance that scales the memory threshold; the CPU limit is never touched.
enum class Bowl { regular, big, huge, bottomless };

inline constexpr std::array<Bowl, 4> allBowls{Bowl::regular, Bowl::big, Bowl::huge,
                                              Bowl::bottomless};

std::string_view toString(Bowl bowl);
std::optional<Bowl> bowlFromString(std::string_view text);
// Multiplier of the memory threshold; infinite for bottomless.
double factor(Bowl bowl);
// The stored text with its first letter capitalised.
std::string displayName(Bowl bowl);

// Stored as its text; decoding throws DecodingError.
void to_json(nlohmann::json& json, Bowl bowl);
void from_json(const nlohmann::json& json, Bowl& bowl);

}  // namespace yipp
