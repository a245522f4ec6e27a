#pragma once

#include <string>
#include <string_view>

#include "core/kills/kill_report.hpp"

namespace yipp {

// What the dog says about a kill of the system's: the notice at the top of the popover's list
// and the rows of its "Recently stopped" section. Names come in made safe for a sentence.
struct KillTexts {
    static constexpr std::string_view named = "The system stopped {app} at {time} to free memory";
    static constexpr std::string_view something =
        "The system stopped something at {time} to free memory";
    static constexpr std::string_view several =
        "The system stopped {count} programs at {time} to free memory";
    static constexpr std::string_view sectionTitle = "Recently stopped";
    static constexpr std::string_view somethingName = "Something";
    static constexpr std::string_view severalName = "{count} programs";

    // "The system stopped Firefox at 14:02 to free memory (1.9 GB)"; the size only when known.
    static std::string notice(const KillReport& report, std::string_view name,
                              std::string_view time);
    // The row's name: the entity's, "Something", or "3 programs".
    static std::string rowName(const KillReport& report, std::string_view name);
    // "14:02 · 1.9 GB", or "14:02" without a size.
    static std::string rowDetail(const KillReport& report, std::string_view time);
};

}  // namespace yipp
