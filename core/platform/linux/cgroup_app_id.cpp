/*
 * Works out which desktop app a process belongs to from the text of its cgroup file. One line's
 * path is chosen and walked from the root to the first unit below the user's service manager; the
 * unit's name, or else the app slice around it, yields the id. The CPU lookup shares that walk but
 * tries the v2 and cpuacct lines separately and keeps the unit's path instead of the id. The
 * helpers pass views into the caller's text, while the ids handed out are copies.
 */
#include "core/platform/linux/cgroup_app_id.hpp"

#include <algorithm>
#include <vector>

#include "core/platform/linux/key_file.hpp"
#include "core/platform/linux/text_fields.hpp"

namespace yipp::linux_apps {

namespace {

constexpr std::size_t uuidLength = 36;  // 8-4-4-4-12 hexadecimal digits

// Empty parts are kept and there is at least one part even for empty text, so back() on the result
// is valid: "/a" gives "" and "a".
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Keeps an empty id from passing as a found one: "app-.slice" has an empty last part and so names
// no app.
std::optional<std::string> nonEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

bool isUUID(std::string_view text) {
    if (text.size() != uuidLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !hexDigit(text[i])) return false;
    }
    return true;
}

// "snap.<snap>.<app>-<uuid>.scope"; hooks ("snap.<snap>.hook.<name>") are no app.
std::optional<std::string> snapAppID(std::string_view unit) {
    constexpr std::string_view prefix = "snap.";
    constexpr std::string_view suffix = ".scope";
    if (!unit.starts_with(prefix) || !unit.ends_with(suffix)) return std::nullopt;
    std::string_view tag = unit.substr(0, unit.size() - suffix.size());
    // The length test comes first because the subtractions after it would wrap around on a short
    // tag. The UUID holds dashes itself, so it is cut by its fixed length and not at the last
    // dash.
    if (tag.size() <= uuidLength + 1 || !isUUID(tag.substr(tag.size() - uuidLength)) ||
        tag[tag.size() - uuidLength - 1] != '-')
        return std::nullopt;
    tag.remove_suffix(uuidLength + 1);
    const std::string plain = unescapeUnitName(tag.substr(prefix.size()));
    // "snap.firefox.firefox-<uuid>.scope" leaves "firefox.firefox" and becomes "firefox_firefox";
    // a hook leaves three parts and is refused.
    const auto parts = split(plain, '.');
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return std::nullopt;
    return std::string(parts[0]) + "_" + std::string(parts[1]);
}

// The unit's name without its type and without the random part that makes it unique.
std::optional<std::string_view> unitStem(std::string_view unit, bool& isService) {
    constexpr std::string_view scope = ".scope";
    constexpr std::string_view service = ".service";
    isService = unit.ends_with(service);
    if (unit.ends_with(scope)) {
        unit.remove_suffix(scope.size());
        // In a scope the random part follows the last dash: "app-gnome-firefox-1234.scope" becomes
        // "app-gnome-firefox". A scope without a dash, such as "init.scope", is refused.
        const auto dash = unit.rfind('-');
        if (dash == std::string_view::npos) return std::nullopt;
        return unit.substr(0, dash);
    }
    if (isService) {
        unit.remove_suffix(service.size());
        return unit.substr(0, unit.find('@'));
    }
    return std::nullopt;
}

// Split on "-" before unescaping, so that an escaped dash stays inside the id.
std::optional<std::string> appIDFromStem(std::string_view stem, bool isService) {
    const auto parts = split(stem, '-');
    // The last part is the id and a launcher between it and "app" is ignored, so
    // "app-gnome-firefox" and "app-firefox" both give "firefox".
    if (parts.size() >= 2 && parts[0] == "app") return nonEmpty(unescapeUnitName(parts.back()));
    // dbus-broker's activated services: "dbus-<unique name>-<bus name>@<n>.service".
    if (isService && parts.size() == 3 && parts[0] == "dbus" && parts[1].starts_with(':'))
        return nonEmpty(unescapeUnitName(parts[2]));
    return std::nullopt;
}

// "app-<id>.slice": the slice a launcher made for one app's own services.
std::optional<std::string> appIDFromSlice(std::string_view slice) {
    constexpr std::string_view suffix = ".slice";
    // The caller has to pass a name that ends in ".slice": the length is removed without a check.
    slice.remove_suffix(suffix.size());
    const auto parts = split(slice, '-');
    if (parts.size() < 2 || parts[0] != "app") return std::nullopt;
    return nonEmpty(unescapeUnitName(parts.back()));
}

bool isUserManager(std::string_view component) {
    return component.starts_with("user@") && component.ends_with(".service");
}

// An app unit found in a path. The length is meaningful only together with the path that was
// searched.
struct AppUnit {
    std::string appID;
    std::size_t pathLength = 0;  // the unit's own cgroup is the path up to here
};

// The first unit below the user's service manager, as systemd's cg_path_get_user_unit finds it.
std::optional<AppUnit> appUnitInPath(std::string_view path) {
    bool belowUserManager = false;
    std::optional<std::string> appSlice;
    std::size_t at = 0;
    for (const std::string_view component : split(path, '/')) {
        // Each component is counted with its slash, empty ones too, so at - 1 is where the current
        // one ends. In "/a/bc" the parts "", "a" and "bc" take at to 1, 3 and 6, and "bc" ends at
        // 5.
        at += component.size() + 1;
        if (component.empty()) continue;
        if (!belowUserManager) {
            belowUserManager = isUserManager(component);
            continue;
        }
        if (component.ends_with(".slice")) {
            // A deeper app slice replaces an outer one, while a slice that names no app leaves the
            // earlier id in place.
            if (auto id = appIDFromSlice(component)) appSlice = std::move(id);
            continue;
        }
        const std::size_t length = std::min(at - 1, path.size());
        // The first component below the manager that is not a slice settles the answer either way,
        // so cgroups a unit makes below itself are not looked at.
        if (auto id = appIDFromUnit(component)) return AppUnit{std::move(*id), length};
        // A plain service inside an app's slice is that app's; a terminal tab's scope is not.
        if (component.ends_with(".service") && appSlice)
            return AppUnit{std::move(*appSlice), length};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> appIDFromPath(std::string_view path) {
    auto unit = appUnitInPath(path);
    if (!unit) return std::nullopt;
    return std::move(unit->appID);
}

// "hierarchy-ID:controller-list:cgroup-path" of each line; the path itself may hold ":".
template <typename Visit>
void forEachCgroupLine(std::string_view text, Visit visit) {
    linux_text::forEachLine(text, [&](std::string_view line) {
        const auto first = line.find(':');
        if (first == std::string_view::npos) return;
        const auto second = line.find(':', first + 1);
        if (second == std::string_view::npos) return;
        visit(line.substr(0, first), line.substr(first + 1, second - first - 1),
              line.substr(second + 1));
    });
}

bool listsController(std::string_view controllers, std::string_view wanted) {
    for (const std::string_view controller : split(controllers, ','))
        if (controller == wanted) return true;
    return false;
}

// The cgroup path of the v2 line, or of the name=systemd line where v2 shows nothing useful.
std::optional<std::string_view> systemdPath(std::string_view text) {
    std::optional<std::string_view> unified;
    std::optional<std::string_view> named;
    forEachCgroupLine(text, [&](auto id, auto controllers, auto path) {
        if (id == "0" && controllers.empty()) unified = path;
        if (controllers == "name=systemd") named = path;
    });
    if (unified && !unified->empty() && *unified != "/") return unified;
    return named;
}

}  // namespace

std::string unescapeUnitName(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With i + 3 inside the text both digits exist. "\x2d" gives 2 * 16 + 13 = 45, which is
        // "-".
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const auto high = hexDigit(text[i + 2]);
            const auto low = hexDigit(text[i + 3]);
            if (high && low) {
                plain.push_back(static_cast<char>(*high * 16 + *low));
                // Together with the loop's own step this passes the four characters of the escape,
                // so a decoded backslash cannot begin another one.
                i += 3;
                continue;
            }
        }
        plain.push_back(text[i]);
    }
    return plain;
}

std::optional<std::string> appIDFromUnit(std::string_view unit) {
    if (unit.starts_with("snap.")) return snapAppID(unit);
    bool isService = false;
    const auto stem = unitStem(unit, isService);
    if (!stem) return std::nullopt;
    return appIDFromStem(*stem, isService);
}

std::optional<std::string> appIDFromCgroup(std::string_view cgroupText) {
    const auto path = systemdPath(cgroupText);
    if (!path) return std::nullopt;
    return appIDFromPath(*path);
}

std::optional<std::string> cpuUnitFromCgroup(std::string_view cgroupText) {
    std::optional<std::string> unified;
    std::optional<std::string> cpuacct;
    forEachCgroupLine(cgroupText, [&](auto id, auto controllers, auto path) {
        const bool isUnified = id == "0" && controllers.empty();
        if (!isUnified && !listsController(controllers, "cpuacct")) return;
        const auto unit = appUnitInPath(path);
        if (!unit) return;
        // The prefix tells which hierarchy the path belongs to. Cutting the path at the unit gives
        // processes in its sub-cgroups the same key as the unit itself.
        const std::string_view prefix = isUnified ? unifiedCpuPrefix : cpuacctPrefix;
        (isUnified ? unified : cpuacct) =
            std::string(prefix) + std::string(path.substr(0, unit->pathLength));
    });
    // The v2 result wins whichever line came first.
    return unified ? unified : cpuacct;
}

bool isServiceManagerCgroup(std::string_view cgroupText) {
    const auto path = systemdPath(cgroupText);
    if (!path) return false;
    const auto parts = split(*path, '/');
    return parts.size() >= 2 && parts.back() == "init.scope" &&
           isUserManager(parts[parts.size() - 2]);
}

std::optional<std::string> appIDFromFlatpakInfo(std::string_view text) {
    const auto entries = keyFileGroup(text, "Application");
    const std::string* name = keyFileValue(entries, "name");
    if (!name || name->empty()) return std::nullopt;
    return *name;
}

}  // namespace yipp::linux_apps
