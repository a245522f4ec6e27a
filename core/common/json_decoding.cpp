/*
 * Reads typed members out of parsed JSON and reports what does not match as a DecodingError, whose
 * kind tells what went wrong. The typed readers share one path: requireMember finds the member and
 * rejects a missing or null one, then the reader checks the JSON type before it converts, so the
 * library's own implicit conversions do not come into play.
 */
#include "core/common/json_decoding.hpp"

#include <cmath>

#include "core/common/decoding_error.hpp"

namespace yipp {

namespace {

[[noreturn]] void typeMismatch(std::string_view key, std::string_view expected) {
    throw DecodingError(DecodingError::Kind::typeMismatch,
                        "Expected " + std::string(expected) + " for \"" + std::string(key) + "\".");
}

}  // namespace

const nlohmann::json& requireObject(const nlohmann::json& json, std::string_view what) {
    if (!json.is_object()) typeMismatch(what, "an object");
    return json;
}

// The result refers into object, which must outlive it. On a value that is not an object, find
// gives end(), so the failure is reported as a missing key.
const nlohmann::json& requireMember(const nlohmann::json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        throw DecodingError(DecodingError::Kind::keyNotFound,
                            "No value associated with key \"" + std::string(key) + "\".");
    }
    if (found->is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound,
                            "Null value for key \"" + std::string(key) + "\".");
    }
    return *found;
}

std::string requireString(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& value = requireMember(object, key);
    if (!value.is_string()) typeMismatch(key, "a string");
    return value.get<std::string>();
}

double requireNumber(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& value = requireMember(object, key);
    // Integers pass too: 3 reads as 3.0.
    if (!value.is_number()) typeMismatch(key, "a number");
    return value.get<double>();
}

bool requireBool(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& value = requireMember(object, key);
    if (!value.is_boolean()) typeMismatch(key, "a boolean");
    return value.get<bool>();
}

int64_t requireInteger(const nlohmann::json& object, std::string_view key, int64_t minimum,
                       int64_t maximum) {
    const nlohmann::json& value = requireMember(object, key);
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto unsignedValue = value.get<uint64_t>();
            // Compared as unsigned first: with a maximum of 100, 2^63 is refused here, before the
            // cast would turn it negative.
            if (unsignedValue <= static_cast<uint64_t>(maximum) &&
                static_cast<int64_t>(unsignedValue) >= minimum) {
                return static_cast<int64_t>(unsignedValue);
            }
        } else {
            const auto signedValue = value.get<int64_t>();
            if (signedValue >= minimum && signedValue <= maximum) return signedValue;
        }
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole number written as a float is accepted: 5.0 gives 5, while 5.5 falls through to
        // the error below. NaN fails the first test.
        if (std::trunc(number) == number && number >= static_cast<double>(minimum) &&
            number <= static_cast<double>(maximum)) {
            return static_cast<int64_t>(number);
        }
    } else {
        typeMismatch(key, "an integer");
    }
    throw DecodingError(DecodingError::Kind::dataCorrupted,
                        "Number for \"" + std::string(key) + "\" does not fit.");
}

}  // namespace yipp
