#pragma once

#include <optional>
#include <string>
#include <string_view>

// The desktop's app id of a process, from the systemd user unit that the session launched it in.
// Pure functions of a file's text; the process source wires them to /proc.
namespace yipp::linux_apps {

// The app id in /proc/<pid>/cgroup: the cgroup v2 line, or the "name=systemd" line where v2
// shows "/" (hybrid and v1 layouts). "firefox", "org.gnome.Terminal", "firefox_firefox" (snap).
// Nothing for terminal tabs, login sessions, plain user services and anything else.
std::optional<std::string> appIDFromCgroup(std::string_view cgroupText);

// The app id named by one unit: "app[-<launcher>]-<id>-<random>.scope",
// "app[-<launcher>]-<id>[@<random>].service", "dbus-<unique>-<busname>@<n>.service",
// "snap.<snap>.<app>-<uuid>.scope".
std::optional<std::string> appIDFromUnit(std::string_view unit);

// Undoes systemd's unit-name escaping ("\x2d" -> "-"); malformed escapes stay as written.
std::string unescapeUnitName(std::string_view text);

// Where an app unit's CPU is counted: "0::<unit's cgroup>" where the cgroup v2 line holds an app
// unit, else "cpuacct:<unit's cgroup>" where the v1 cpuacct line does. Nothing otherwise.
inline constexpr std::string_view unifiedCpuPrefix = "0::";
inline constexpr std::string_view cpuacctPrefix = "cpuacct:";
std::optional<std::string> cpuUnitFromCgroup(std::string_view cgroupText);

// Whether the process is the user's service manager (systemd --user in
// "user@UID.service/init.scope"), which reaps every unit's main process and every orphan.
bool isServiceManagerCgroup(std::string_view cgroupText);

// "name=" of the [Application] group of a sandbox's /.flatpak-info.
std::optional<std::string> appIDFromFlatpakInfo(std::string_view text);

}  // namespace yipp::linux_apps
