/*
 * Maps the four bowl sizes to their stored names, to a memory multiplier and to JSON. One name
 * table serves both directions, so text written by to_json reads back through from_json.
 */
#include "core/judgement/bowl.hpp"

#include <limits>

#include "core/common/decoding_error.hpp"
#include "core/common/enum_names.hpp"

namespace yipp {

namespace {

constexpr auto bowlNames = enumNames<Bowl>({{Bowl::regular, "regular"},
                                            {Bowl::big, "big"},
                                            {Bowl::huge, "huge"},
                                            {Bowl::bottomless, "bottomless"}});

}  // namespace

std::string_view toString(Bowl bowl) {
    return bowlNames.toString(bowl);
}

std::optional<Bowl> bowlFromString(std::string_view text) {
    return bowlNames.fromString(text);
}

// A big bowl turns a 4 GB bar into 6 GB. The return after the switch covers only a value outside
// the four enumerators, which then scales nothing.
double factor(Bowl bowl) {
    switch (bowl) {
        case Bowl::regular:
            return 1.0;
        case Bowl::big:
            return 1.5;
        case Bowl::huge:
            return 2.0;
        case Bowl::bottomless:
            return std::numeric_limits<double>::infinity();
    }
    return 1.0;
}

std::string displayName(Bowl bowl) {
    std::string name(toString(bowl));
    // Shifts one ASCII letter, so 'b' becomes 'B'. Every name in the table must therefore be
    // non-empty and start with a lowercase letter.
    name.front() = static_cast<char>(name.front() - 'a' + 'A');
    return name;
}

void to_json(nlohmann::json& json, Bowl bowl) {
    json = std::string(toString(bowl));
}

void from_json(const nlohmann::json& json, Bowl& bowl) {
    if (!json.is_string()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, "Expected a string for a bowl.");
    }
    const std::optional<Bowl> read = bowlFromString(json.get_ref<const std::string&>());
    if (!read) {
        throw DecodingError(
            DecodingError::Kind::dataCorrupted,
            "Cannot initialize Bowl from invalid String value " + json.get<std::string>());
    }
    // Assigned last, so a throw leaves the caller's bowl unchanged.
    bowl = *read;
}

}  // namespace yipp
