#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/desktop/time/clock.hpp"
#include "app/dog/skin_registry.hpp"
#include "app/popover/app_icons.hpp"

namespace yipp {

// What the popover's views need beyond the coordination: clocks, the calendar, the skins, the
// icons and a few facts about the machine. Tests give fixed values.
struct PopoverEnvironment {
    Clock* clock = nullptr;  // uptime for sparklines, dates for the headline
    std::shared_ptr<const SkinRegistry> skins;
    std::shared_ptr<AppIcons> icons;
    std::function<int(Date)> localHour;          // 0–23 in the user's time zone
    std::function<std::string(Date)> shortTime;  // the time of day in the user's short format
    uint32_t currentUID = 0;                     // the user the program runs as
    uint64_t physicalMemory = 0;                 // bytes
    std::function<void()> openHistory;           // none: the footer offers no history

    // The live values of this session.
    static PopoverEnvironment system(Clock& clock, std::shared_ptr<const SkinRegistry> skins,
                                     std::shared_ptr<AppIcons> icons);
};

}  // namespace yipp
