#pragma once

#include <array>
#include <optional>

namespace yipp {

// One length of time off duty (the dog not watching), as the status menu and the popover's
// footer offer it; the menus call it "Pause watching", and the settings keep it as `pausedUntil`.
struct OffDutyChoice {
    const char* menuTitle;          // under the status menu's "Pause watching"
    const char* panelTitle;         // in the popover's pause menu
    std::optional<double> seconds;  // none: until the user returns the dog to duty
};

inline constexpr std::array<OffDutyChoice, 3> offDutyChoices{{
    {"For 30 minutes", "Pause for 30 minutes", 1800},
    {"For 1 hour", "Pause for 1 hour", 3600},
    {"Until I resume", "Pause until I resume", std::nullopt},
}};

// One length of an app's pause, as an app row's "Pause" menu offers it.
struct AppPauseChoice {
    const char* title;
    std::optional<double> seconds;  // none: until the user resumes it
};

inline constexpr std::array<AppPauseChoice, 3> appPauseChoices{{
    {"For 15 minutes", 900},
    {"For 1 hour", 3600},
    {"Until resumed", std::nullopt},
}};

}  // namespace yipp
