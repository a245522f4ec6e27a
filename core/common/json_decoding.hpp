#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace yipp {

// Small checked readers for hand-written decoders; each throws DecodingError.
const nlohmann::json& requireObject(const nlohmann::json& json, std::string_view what);
const nlohmann::json& requireMember(const nlohmann::json& object, std::string_view key);
std::string requireString(const nlohmann::json& object, std::string_view key);
double requireNumber(const nlohmann::json& object, std::string_view key);
bool requireBool(const nlohmann::json& object, std::string_view key);
// An integer member that fits in [minimum, maximum]; a fraction or a value outside fails.
int64_t requireInteger(const nlohmann::json& object, std::string_view key, int64_t minimum,
                       int64_t maximum);

}  // namespace yipp
