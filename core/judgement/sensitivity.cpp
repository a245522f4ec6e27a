/*
 * Turns a sensitivity into its limits, its display name and its stored code, and a code back into
 * a sensitivity. Reading passes a JSON number through wholeNumber, which reduces it to an integer,
 * and then through sensitivityFromCode, which has the last word on whether that integer is a
 * preset. From chill to paranoid each threshold and each window falls, so a stricter preset asks
 * for less use over a shorter time.
 */
#include "core/judgement/sensitivity.hpp"

#include <cmath>

#include "core/common/decoding_error.hpp"
#include "core/common/enum_names.hpp"

namespace yipp {

namespace {

// The number as an integer, or -1 when it is a fraction or too large to be a code.
int64_t wholeNumber(const nlohmann::json& number) {
    if (number.is_number_unsigned()) {
        const auto value = number.get<uint64_t>();
        return value <= 4 ? static_cast<int64_t>(value) : -1;
    }
    // Negative values land here, since the parser stores non-negative integers as unsigned; they
    // pass unchanged for sensitivityFromCode to refuse.
    if (number.is_number_integer()) return number.get<int64_t>();
    // 2.0 gives 2, while 2.5 gives -1. The range test comes before the cast because converting a
    // double that does not fit int64_t is undefined behaviour.
    const double value = number.get<double>();
    return std::trunc(value) == value && value >= 0 && value <= 4 ? static_cast<int64_t>(value)
                                                                  : -1;
}

constexpr auto displayNames = enumNames<Sensitivity>({{Sensitivity::chill, "Chill"},
                                                      {Sensitivity::relaxed, "Relaxed"},
                                                      {Sensitivity::balanced, "Balanced"},
                                                      {Sensitivity::alert, "Alert"},
                                                      {Sensitivity::paranoid, "Paranoid"}});

// The seven-argument constructor takes no disk limit, so it is set afterwards; ioStrainSome and
// ioStrainFull keep their defaults in every preset.
Limits withDisk(Limits limits, Limit disk) {
    limits.disk = disk;
    return limits;
}

}  // namespace

std::optional<Sensitivity> sensitivityFromCode(int64_t value) {
    if (value < 0 || value > 4) return std::nullopt;
    return static_cast<Sensitivity>(value);
}

std::string_view displayName(Sensitivity sensitivity) {
    return displayNames.toString(sensitivity);
}

Limits limits(Sensitivity sensitivity) {
    using MP = MemoryPressure;
    using TL = ThermalLevel;
    // Disk in MB/s: what keeps a laptop's SSD busy enough that the desktop waits behind it.
    switch (sensitivity) {
        case Sensitivity::chill:
            return withDisk(
                Limits({200, 600}, {0.25, 900}, MP::critical, TL::critical, 0.90, 0.50, 1800),
                {100, 600});
        case Sensitivity::relaxed:
            return withDisk(
                Limits({150, 300}, {0.20, 600}, MP::critical, TL::serious, 0.85, 0.40, 1200),
                {75, 300});
        case Sensitivity::balanced:
            // Repeats the member defaults of Limits. Change both together, or a
            // default-constructed Limits no longer equals this preset.
            return withDisk(
                Limits({100, 180}, {0.15, 300}, MP::critical, TL::serious, 0.75, 0.33, 600),
                {50, 180});
        case Sensitivity::alert:
            return withDisk(
                Limits({70, 120}, {0.10, 180}, MP::warning, TL::serious, 0.60, 0.25, 300),
                {30, 120});
        case Sensitivity::paranoid:
            return withDisk(Limits({50, 60}, {0.05, 120}, MP::warning, TL::fair, 0.50, 0.20, 180),
                            {15, 60});
    }
    return Limits();
}

void to_json(nlohmann::json& json, Sensitivity sensitivity) {
    json = code(sensitivity);
}

void from_json(const nlohmann::json& json, Sensitivity& sensitivity) {
    if (!json.is_number()) {
        throw DecodingError(DecodingError::Kind::typeMismatch,
                            "Expected an integer for a sensitivity.");
    }
    const std::optional<Sensitivity> read = sensitivityFromCode(wholeNumber(json));
    if (!read) {
        throw DecodingError(DecodingError::Kind::dataCorrupted,
                            "Cannot initialize Sensitivity from invalid Int value " + json.dump());
    }
    // Reached only with a valid code; a throw above leaves the caller's value untouched.
    sensitivity = *read;
}

}  // namespace yipp
