/*
 * Decides from four environment variables whether to ask for Qt's X11 platform, and leaves
 * applying the answer to the caller.
 */
#include "app/desktop/session/platform_choice.hpp"

namespace yipp {
namespace {

// A variable that is set but empty counts as not set.
bool isSet(const EnvironmentLookup& environment, const char* name) {
    const auto value = environment(name);
    return value && !value->empty();
}

}  // namespace

std::optional<std::string> preferredQtPlatform(const EnvironmentLookup& environment) {
    if (isSet(environment, "QT_QPA_PLATFORM")) return std::nullopt;
    const bool wayland =
        isSet(environment, "WAYLAND_DISPLAY") || environment("XDG_SESSION_TYPE") == "wayland";
    if (!wayland || !isSet(environment, "DISPLAY")) return std::nullopt;
    return "xcb";
}

}  // namespace yipp
