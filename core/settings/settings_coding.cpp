/*
 * Converts settings to JSON values and back, and JSON values to text. The two maps share one pair
 * of helpers that take the value's conversion as a function, while the ignore list is a plain
 * array of keys. Decoding is strict: a wrong shape or element throws, so one bad entry rejects the
 * whole setting instead of being skipped. Numbers that are not finite are refused at the last
 * step, in serialize.
 */
#include "core/settings/settings_coding.hpp"

#include <cmath>

#include "core/common/decoding_error.hpp"

namespace yipp::SettingsCoding {

namespace {

using nlohmann::json;

// The result is the argument itself, not a copy, so it is valid only as long as the argument
// lives.
const json& requireArray(const json& value, std::string_view what) {
    if (!value.is_array()) {
        throw DecodingError(DecodingError::Kind::typeMismatch,
                            "Expected an array for " + std::string(what) + ".");
    }
    return value;
}

Date decodeDate(const json& value) {
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        throw DecodingError(DecodingError::Kind::typeMismatch, "Expected a finite date number.");
    }
    return Date{value.get<double>()};
}

// A map of a to 1 and b to 2 becomes [a, 1, b, 2]. The pairs follow the hash map's order, so equal
// maps may give different text.
template <typename Value>
json encodeAlternating(const std::unordered_map<EntityKey, Value>& map, auto encodeValue) {
    json array = json::array();
    for (const auto& [key, value] : map) {
        array.push_back(key);
        array.push_back(encodeValue(value));
    }
    return array;
}

// Key, value, key, value…; an odd count is corrupt, and a repeated key keeps its last value.
template <typename Value>
std::unordered_map<EntityKey, Value> decodeAlternating(const json& value, std::string_view what,
                                                       auto decodeValue) {
    const json& array = requireArray(value, what);
    // An even count also guarantees that index + 1 below stays inside the array.
    if (array.size() % 2 != 0) {
        throw DecodingError(DecodingError::Kind::dataCorrupted,
                            "Expected a value after the last key of " + std::string(what) + ".");
    }
    std::unordered_map<EntityKey, Value> map;
    for (std::size_t index = 0; index < array.size(); index += 2) {
        map.insert_or_assign(array[index].get<EntityKey>(), decodeValue(array[index + 1]));
    }
    return map;
}

// The library would write NaN or infinity as null and lose the number silently, so arrays and
// objects are searched at every depth before writing.
bool allNumbersFinite(const json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const json& element : value) {
            if (!allNumbersFinite(element)) return false;
        }
    }
    return true;
}

}  // namespace

json encodeIgnoreList(const std::unordered_set<EntityKey>& ignoreList) {
    json array = json::array();
    for (const EntityKey& key : ignoreList) array.push_back(key);
    return array;
}

std::unordered_set<EntityKey> decodeIgnoreList(const json& value) {
    std::unordered_set<EntityKey> keys;
    for (const auto& element : requireArray(value, "the ignore list")) {
        keys.insert(element.get<EntityKey>());
    }
    return keys;
}

json encodeSnoozes(const std::unordered_map<EntityKey, Date>& snoozes) {
    return encodeAlternating(snoozes, [](Date date) { return date.secondsSinceReference; });
}

std::unordered_map<EntityKey, Date> decodeSnoozes(const json& value) {
    return decodeAlternating<Date>(value, "the snoozes", decodeDate);
}

json encodeBowls(const std::unordered_map<EntityKey, Bowl>& bowls) {
    return encodeAlternating(bowls, [](Bowl bowl) { return json(bowl); });
}

std::unordered_map<EntityKey, Bowl> decodeBowls(const json& value) {
    return decodeAlternating<Bowl>(value, "the bowls",
                                   [](const json& bowl) { return bowl.get<Bowl>(); });
}

json encodePausedUntil(const std::optional<Date>& pausedUntil) {
    // Null is a stored value of its own, so a cleared pause is written like any other.
    if (!pausedUntil) return nullptr;
    return pausedUntil->secondsSinceReference;
}

std::optional<Date> decodePausedUntil(const json& value) {
    // Null has to be caught here, since decodeDate throws on anything but a number.
    if (value.is_null()) return std::nullopt;
    return decodeDate(value);
}

std::optional<std::string> serialize(const json& value) {
    if (!allNumbersFinite(value)) return std::nullopt;
    try {
        // The -1 asks for one line without indentation, and the false leaves non-ASCII characters
        // unescaped.
        return value.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace yipp::SettingsCoding
