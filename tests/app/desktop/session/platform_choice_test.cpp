/*
 * Feeds made-up environments to the function that picks Qt's platform plugin, and compares the
 * answer. It takes a lookup function instead of reading the process environment, so the cases
 * can't affect each other. An empty result means that Qt is left to choose.
 */
#include "app/desktop/session/platform_choice.hpp"

#include <gtest/gtest.h>

#include <map>

namespace yipp {
namespace {

TEST(PlatformChoice, WaylandSessionsWithXWaylandRunOnXcbUnlessTheUserChose) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        Environment environment;
        std::optional<std::string> platform;
    };
    const Case cases[] = {
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb"},
        // The user's choice stands.
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         std::nullopt},
        // Wayland without XWayland: native, wherever the compositor puts the panel.
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, std::nullopt},
        // X11 sessions are Qt's own choice.
        {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A missing variable gives nullopt, while one set to nothing gives an empty string. The
        // case with an empty DISPLAY depends on that difference: it must count as having no
        // XWayland.
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(preferredQtPlatform(lookup), c.platform);
    }
}

}  // namespace
}  // namespace yipp
