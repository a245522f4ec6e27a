#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/common/date.hpp"
#include "core/judgement/bowl.hpp"
#include "core/judgement/limits_setting.hpp"
#include "core/sampling/entity_key.hpp"

namespace yipp {

// The JSON forms of the settings kept as data. A map keyed by EntityKey is a flat array that
// alternates key and value. Decoders throw DecodingError (or a JSON library error).
namespace SettingsCoding {

nlohmann::json encodeIgnoreList(const std::unordered_set<EntityKey>& ignoreList);
std::unordered_set<EntityKey> decodeIgnoreList(const nlohmann::json& json);

nlohmann::json encodeSnoozes(const std::unordered_map<EntityKey, Date>& snoozes);
std::unordered_map<EntityKey, Date> decodeSnoozes(const nlohmann::json& json);

nlohmann::json encodeBowls(const std::unordered_map<EntityKey, Bowl>& bowls);
std::unordered_map<EntityKey, Bowl> decodeBowls(const nlohmann::json& json);

// A date as its number, none as null.
nlohmann::json encodePausedUntil(const std::optional<Date>& pausedUntil);
std::optional<Date> decodePausedUntil(const nlohmann::json& json);

// Compact text, or none when the value cannot be written as JSON (a number that is not
// finite). Text that is not valid UTF-8 has its bad bytes replaced.
std::optional<std::string> serialize(const nlohmann::json& json);

// The decoded value, or none when the bytes are not JSON or do not decode.
template <typename T, typename Decode>
std::optional<T> deserialize(std::string_view bytes, Decode decode) {
    try {
        return decode(nlohmann::json::parse(bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace SettingsCoding

}  // namespace yipp
