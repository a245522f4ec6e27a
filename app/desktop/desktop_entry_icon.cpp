/*
 * Reads the whole file as raw bytes, passes the text to parseDesktopEntry and keeps just the icon
 * of the parsed entry, if there is one.
 */
#include "app/desktop/desktop_entry_icon.hpp"

#include <fstream>
#include <sstream>

#include "core/platform/linux/desktop_entry.hpp"

namespace yipp {

std::optional<std::string> desktopEntryIconName(const std::string& entryPath) {
    std::ifstream file(entryPath, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    const auto entry = linux_apps::parseDesktopEntry(text.str(), {});
    return entry ? entry->icon : std::nullopt;
}

}  // namespace yipp
