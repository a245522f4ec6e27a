/*
 * Holds the user's choice as either a preset or custom limits and converts it to and from JSON.
 * The variant always has exactly one of the two, which the accessors and the encoder rely on.
 */
#include "core/judgement/limits_setting.hpp"

#include "core/common/decoding_error.hpp"
#include "core/common/json_decoding.hpp"

namespace yipp {

std::optional<Sensitivity> LimitsSetting::sensitivity() const {
    if (const auto* preset = std::get_if<Sensitivity>(&choice_)) return *preset;
    return std::nullopt;
}

std::optional<Limits> LimitsSetting::customLimits() const {
    if (const auto* custom = std::get_if<Limits>(&choice_)) return *custom;
    return std::nullopt;
}

Limits LimitsSetting::limits() const {
    if (const auto* custom = std::get_if<Limits>(&choice_)) return *custom;
    // The custom case has returned above, so the variant must hold a preset here. The prefix
    // reaches the free function, which the member of the same name hides.
    return yipp::limits(std::get<Sensitivity>(choice_));
}

void to_json(nlohmann::json& json, const LimitsSetting& setting) {
    if (const std::optional<Sensitivity> preset = setting.sensitivity()) {
        // The doubled braces make nested objects; a single pair in braces would become an array.
        json = {{"preset", {{"_0", *preset}}}};
    } else {
        json = {{"custom", {{"_0", *setting.customLimits()}}}};
    }
}

void from_json(const nlohmann::json& json, LimitsSetting& setting) {
    const nlohmann::json& cases = requireObject(json, "LimitsSetting");
    const bool hasPreset = cases.contains("preset");
    const bool hasCustom = cases.contains("custom");
    // Equal flags mean both keys or neither, so an empty object fails as well. Other keys are not
    // counted.
    if (hasPreset == hasCustom) {
        throw DecodingError(DecodingError::Kind::typeMismatch,
                            "Invalid number of keys found, expected one.");
    }
    if (hasPreset) {
        const nlohmann::json& payload = requireObject(cases.at("preset"), "preset");
        setting = LimitsSetting::preset(requireMember(payload, "_0").get<Sensitivity>());
    } else {
        const nlohmann::json& payload = requireObject(cases.at("custom"), "custom");
        setting = LimitsSetting::custom(requireMember(payload, "_0").get<Limits>());
    }
}

}  // namespace yipp
