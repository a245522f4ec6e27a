#pragma once

#include <optional>
#include <string_view>

namespace yipp {

// What the user chose for the tray dog's colours: follow the panel, or always light or dark ink.
enum class TrayInkChoice { automatic, light, dark };

// The stored words: "automatic", "light", "dark".
std::string_view trayInkChoiceName(TrayInkChoice choice);
// None for any other text.
std::optional<TrayInkChoice> parseTrayInkChoice(std::string_view name);

}  // namespace yipp
