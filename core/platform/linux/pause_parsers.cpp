/*
 * Works out which unit of the user's service manager a process belongs to, and reads a process's
 * state letter and a cgroup's frozen flag. For the unit, cgroupLine picks the path and
 * unitPlaceFromCgroup then walks it component by component. Each answer comes from the given text
 * alone.
 */
#include "core/platform/linux/pause_parsers.hpp"

#include <string>

#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

namespace {

// The cgroup path of the line with this controller list ("" for v2), if any.
std::optional<std::string_view> cgroupLine(std::string_view text, std::string_view wanted) {
    std::optional<std::string_view> found;
    linux_text::forEachLine(text, [&](std::string_view line) {
        const auto first = line.find(':');
        // Passing npos on as the start makes this search fail too; adding 1 to it would wrap to 0
        // and find a colon again.
        const auto second = line.find(':', first == std::string_view::npos ? first : first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) return;
        const bool unified = line.substr(0, first) == "0";
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        // An empty list counts only on the line with id 0, and the first match wins.
        if (controllers == wanted && (unified || !wanted.empty()) && !found)
            found = line.substr(second + 1);
    });
    return found;
}

bool isUserManager(std::string_view component) {
    return component.starts_with("user@") && component.ends_with(".service");
}

}  // namespace

UnitPlace unitPlaceFromCgroup(std::string_view cgroupText) {
    auto path = cgroupLine(cgroupText, "");
    if (!path || *path == "/" || path->empty()) path = cgroupLine(cgroupText, "name=systemd");
    if (!path || !path->starts_with('/')) return {};
    bool belowUserManager = false;
    bool appSlice = false;
    std::size_t at = 0;
    while (at < path->size()) {
        const std::size_t next = std::min(path->find('/', at + 1), path->size());
        const std::string_view component = path->substr(at + 1, next - at - 1);
        at = next;
        if (component.empty() || component == "." || component == "..") return {};
        if (!belowUserManager) {
            belowUserManager = isUserManager(component);
            continue;
        }
        if (component.ends_with(".slice")) {
            appSlice = appSlice || component == "app.slice";
            continue;
        }
        // The service manager's own init.scope is no unit of the session.
        if (component == "init.scope") return {};
        return UnitPlace{std::string(path->substr(0, next)), appSlice};
    }
    return {};
}

std::optional<char> processState(std::string_view statText) {
    const auto close = statText.rfind(')');
    // The state sits two bytes after the bracket: in "1 (a) S" those are indexes 4 and 6.
    if (close == std::string_view::npos || close + 2 >= statText.size()) return std::nullopt;
    if (statText[close + 1] != ' ') return std::nullopt;
    return statText[close + 2];
}

bool eventsSayFrozen(std::string_view eventsText) {
    bool frozen = false;
    linux_text::forEachLine(eventsText, [&](std::string_view line) {
        // The prefix is 7 bytes long, and any value other than exactly "1" reads as not frozen.
        if (line.starts_with("frozen ")) frozen = line.substr(7) == "1";
    });
    return frozen;
}

}  // namespace yipp::procfs
