/*
 * Fills the sentence templates for a kill by the system, for both the notice and the rows. A
 * report that names its victim uses the caller's name and adds the size when it is above zero. An
 * unnamed one ignores `name` and falls back to a count or to a vague word.
 */
#include "app/text/kill_texts.hpp"

#include "app/text/formatting.hpp"

namespace yipp {

namespace {

// Replaces the first occurrence only; a line without the placeholder comes back unchanged.
std::string replaced(std::string_view line, std::string_view placeholder, std::string_view value) {
    std::string text(line);
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string size(const KillReport& report) {
    return Formatting::value(static_cast<double>(report.memoryBytes), Resource::memory);
}

}  // namespace

std::string KillTexts::notice(const KillReport& report, std::string_view name,
                              std::string_view time) {
    if (!report.isNamed()) {
        // A count of 0 or 1 gets the vague sentence, so "{count} programs" always has a plural
        // number.
        const std::string line = report.count > 1
                                     ? replaced(several, "{count}", std::to_string(report.count))
                                     : std::string(something);
        return replaced(line, "{time}", time);
    }
    std::string text = replaced(replaced(named, "{app}", name), "{time}", time);
    if (report.memoryBytes > 0) text += " (" + size(report) + ")";
    return text;
}

std::string KillTexts::rowName(const KillReport& report, std::string_view name) {
    if (report.isNamed()) return std::string(name);
    if (report.count > 1) return replaced(severalName, "{count}", std::to_string(report.count));
    return std::string(somethingName);
}

std::string KillTexts::rowDetail(const KillReport& report, std::string_view time) {
    std::string text(time);
    // An unnamed report shows the time alone, even if it carries a size.
    if (report.isNamed() && report.memoryBytes > 0) text += " \u00b7 " + size(report);
    return text;
}

}  // namespace yipp
