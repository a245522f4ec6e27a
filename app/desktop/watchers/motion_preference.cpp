/*
 * Turns the raw text of the desktops' settings into optional values and decides from them whether
 * motion is reduced. Text that does not parse gives no value, and no value never reduces motion.
 */
#include "app/desktop/watchers/motion_preference.hpp"

#include <charconv>

#include "core/platform/linux/key_file.hpp"

namespace yipp {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text has no last character to look for either, so it ends here as an empty view.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool MotionSettings::reduced() const {
    // An empty optional does not equal false, so a missing GNOME setting does not count as
    // animations off.
    return gnomeEnableAnimations == false ||
           (kdeAnimationDurationFactor && *kdeAnimationDurationFactor <= 0);
}

std::optional<double> kdeAnimationDurationFactor(std::string_view kdeglobals) {
    const auto entries = linux_apps::keyFileGroup(kdeglobals, "KDE");
    const std::string* value = linux_apps::keyFileValue(entries, "AnimationDurationFactor");
    if (value == nullptr) return std::nullopt;
    double factor = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, factor);
    // The number must fill the whole value: "0.5x" stops at the x and is refused.
    if (error != std::errc() || stop != end) return std::nullopt;
    return factor;
}

std::optional<bool> gsettingsBoolean(std::string_view answer) {
    // gsettings ends its answer with a newline, which would defeat the exact comparisons.
    const std::string_view word = trimmed(answer);
    if (word == "true") return true;
    if (word == "false") return false;
    return std::nullopt;
}

}  // namespace yipp
