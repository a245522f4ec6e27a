#pragma once

#include <functional>
#include <optional>
#include <string>

namespace yipp {

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The Qt platform the app asks for before Qt chooses one. On a Wayland session that runs
// XWayland it is "xcb": a Wayland client cannot place its own windows, and the panel must
// open next to the dog; GNOME, KDE and wlroots desktops all run XWayland. None where the user
// named a platform, or where there is no X display to use.
std::optional<std::string> preferredQtPlatform(const EnvironmentLookup& environment);

}  // namespace yipp
