#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "core/judgement/limits.hpp"
#include "core/judgement/sensitivity.hpp"

namespace yipp {

// What the user chose: one of the presets, or limits of their own.
class LimitsSetting {
public:
    // The balanced preset.
    LimitsSetting() = default;
    static LimitsSetting preset(Sensitivity sensitivity) { return LimitsSetting(sensitivity); }
    static LimitsSetting custom(Limits limits) { return LimitsSetting(limits); }

    bool isPreset() const { return std::holds_alternative<Sensitivity>(choice_); }
    // The preset, or none for custom limits.
    std::optional<Sensitivity> sensitivity() const;
    // The custom limits, or none for a preset.
    std::optional<Limits> customLimits() const;
    // The limits in force: the preset's column or the custom limits.
    Limits limits() const;

    friend bool operator==(const LimitsSetting&, const LimitsSetting&) = default;

private:
    explicit LimitsSetting(std::variant<Sensitivity, Limits> choice) : choice_(choice) {}

    std::variant<Sensitivity, Limits> choice_ = Sensitivity::balanced;
};

// {"preset":{"_0":code}} or {"custom":{"_0":limits}}; decoding throws DecodingError.
void to_json(nlohmann::json& json, const LimitsSetting& setting);
void from_json(const nlohmann::json& json, LimitsSetting& setting);

}  // namespace yipp
