/*
 * Maps tray ink choices to their stored words and back through one small table searched in order.
 */
#include "core/settings/tray_ink_choice.hpp"

#include <array>
#include <utility>

namespace yipp {

namespace {

constexpr std::array<std::pair<TrayInkChoice, std::string_view>, 3> names{{
    {TrayInkChoice::automatic, "automatic"},
    {TrayInkChoice::light, "light"},
    {TrayInkChoice::dark, "dark"},
}};

}  // namespace

std::string_view trayInkChoiceName(TrayInkChoice choice) {
    for (const auto& [known, name] : names) {
        if (known == choice) return name;
    }
    // A value outside the enum gets the first entry's word, so automatic has to stay first in the
    // table.
    return names.front().second;
}

std::optional<TrayInkChoice> parseTrayInkChoice(std::string_view name) {
    for (const auto& [known, knownName] : names) {
        if (knownName == name) return known;
    }
    return std::nullopt;
}

}  // namespace yipp
