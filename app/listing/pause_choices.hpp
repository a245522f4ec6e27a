#pragma once

#include <array>
#include <optional>

namespace yipp {

// One length of a pause, the same wherever a pause is offered: the dog's (off duty, under the
// status menu's "Pause watching" and in the popover's footer, kept as `pausedUntil`) and an
// app's (its row's "Pause" menu).
struct PauseChoice {
    const char* title;              // in a submenu that already says "Pause"
    const char* panelTitle;         // in the popover's footer menu, which stands alone
    std::optional<double> seconds;  // none: until the user resumes
};

inline constexpr std::array<PauseChoice, 3> pauseChoices{{
    {"For 30 minutes", "Pause for 30 minutes", 1800},
    {"For 1 hour", "Pause for 1 hour", 3600},
    {"Until I resume", "Pause until I resume", std::nullopt},
}};

}  // namespace yipp
