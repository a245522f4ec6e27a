#pragma once

#include <optional>
#include <string>

#include "app/coordination/app_coordinator.hpp"
#include "app/dog/skin.hpp"
#include "app/popover/popover_environment.hpp"

namespace yipp {

// What the dog says at the top of the popover, worked out from the watch loop's published
// state, the settings and the time. Names are made safe for a sentence before they go in.
struct PopoverTexts {
    struct SecondLine {
        std::string text;
        bool isStrain = false;  // a strain line reads in the primary colour, a subline dimmed

        friend bool operator==(const SecondLine&, const SecondLine&) = default;
    };

    static constexpr std::string_view offDuty = "Off duty. Not even sniffing.";
    static constexpr std::string_view lateLine = "It's late. Even I'm asleep.";
    static constexpr std::string_view morningLine = "Morning. Nothing chewed overnight.";
    static constexpr std::string_view bottomlessLine = "Dreaming of a bottomless bowl.";
    static constexpr std::string_view catLine = "A CAT?! In MY computer?! YIPP!";
    static constexpr std::string_view catName = "prrtPrrtCPU";

    // What a row adds about its breach: "over for 2m 10s", "over its limit" in its first
    // second, and nothing while it calms down (it is back under, often at 0 %).
    static std::string overText(const Breach& breach);

    static std::string headline(const AppCoordinator& coordinator,
                                const PopoverEnvironment& environment, const Skin& skin);
    static std::optional<std::string> subline(const AppCoordinator& coordinator,
                                              const PopoverEnvironment& environment);
    // The strain line, or else the subline; while paused the machine counts as unstrained.
    static std::optional<SecondLine> secondLine(const AppCoordinator& coordinator,
                                                const PopoverEnvironment& environment);
};

}  // namespace yipp
