/*
 * Finds the desktop entry for an app id in an ordered list of application folders. fromEnvironment
 * builds that list and the locales from environment variables; find then goes through the folders
 * and reads the files anew on each call. Earlier folders win, so a user's own entry replaces the
 * system's, and a hidden entry ends the search with nothing.
 */
#include "core/platform/linux/desktop_entry_index.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace yipp {

namespace {

namespace fs = std::filesystem;

// The error_code overload makes a missing or unreachable path a plain no instead of an exception.
bool isFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

bool isFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

// The file for a desktop-file id below `folder`: "a-b-c.desktop" may be "a/b-c.desktop" or
// "a-b/c.desktop" and so on.
std::optional<fs::path> resolve(const fs::path& folder, std::string_view id) {
    // The undivided name is tried before any subfolder. For "a-b-c.desktop" the loop then looks in
    // "a" for "b-c.desktop", which may itself lie in "a/b", and after that in "a-b" for
    // "c.desktop".
    if (isFile(folder / id)) return folder / id;
    for (auto dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        const fs::path sub = folder / id.substr(0, dash);
        if (!isFolder(sub)) continue;
        // A subfolder without the file does not end the search; the next dash is tried.
        if (auto found = resolve(sub, id.substr(dash + 1))) return found;
    }
    return std::nullopt;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return std::move(text).str();
}

// Relative and empty entries are dropped: "/usr/share:foo::/opt" gives "/usr/share" and "/opt".
std::vector<std::string> absolutePaths(std::string_view list) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const auto end = list.find(':');
        const std::string_view path = list.substr(0, end);
        if (path.starts_with('/')) paths.emplace_back(path);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return paths;
}

// A variable that is set but empty counts as unset, and the next name is tried. The result is
// empty when none has a value.
std::string firstSet(const DesktopEntryIndex::Environment& environment,
                     std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (auto value = environment(name); value && !value->empty()) return *value;
    }
    return {};
}

}  // namespace

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::string> applicationFolders,
                                     std::vector<std::string> locales)
    : folders_(std::move(applicationFolders)), locales_(std::move(locales)) {}

DesktopEntryIndex DesktopEntryIndex::fromEnvironment(const Environment& environment) {
    std::vector<std::string> dataFolders;
    std::string dataHome = firstSet(environment, {"XDG_DATA_HOME"});
    // A relative XDG_DATA_HOME is ignored in favour of HOME. Without an absolute HOME either,
    // dataHome stays empty and the user's folders are left out.
    if (!dataHome.starts_with('/')) {
        const std::string home = firstSet(environment, {"HOME"});
        dataHome = home.starts_with('/') ? home + "/.local/share" : std::string();
    }
    if (!dataHome.empty()) dataFolders.push_back(dataHome);
    auto dataDirs = absolutePaths(firstSet(environment, {"XDG_DATA_DIRS"}));
    // Also used when the variable is set but holds no absolute path.
    if (dataDirs.empty()) dataDirs = {"/usr/local/share", "/usr/share"};
    dataFolders.insert(dataFolders.end(), dataDirs.begin(), dataDirs.end());

    std::vector<std::string> folders;
    const auto add = [&folders](const std::string& folder) {
        // Keeps the first place of a repeated folder, and with it its rank. Folders are compared
        // as text, so "/a" and "/a/" count as two.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    for (const std::string& data : dataFolders) add(data + "/applications");
    // Sessions started without the Flatpak and snap profile scripts miss these.
    if (!dataHome.empty()) add(dataHome + "/flatpak/exports/share/applications");
    add("/var/lib/flatpak/exports/share/applications");
    add("/var/lib/snapd/desktop/applications");

    // The order matters: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    const std::string locale = firstSet(environment, {"LC_ALL", "LC_MESSAGES", "LANG"});
    return DesktopEntryIndex(std::move(folders), linux_apps::localeVariants(locale));
}

std::optional<DesktopEntryIndex::Found> DesktopEntryIndex::find(std::string_view appID) const {
    // An id is a bare name. fs::path's "/" drops the folder on its left when the right side is
    // absolute, so slashes are refused before any path is built.
    if (appID.empty() || appID.find('/') != std::string_view::npos) return std::nullopt;
    const std::string id = std::string(appID) + ".desktop";
    for (const std::string& folder : folders_) {
        const auto path = resolve(folder, id);
        if (!path) continue;
        const auto text = readFile(*path);
        auto entry = text ? linux_apps::parseDesktopEntry(*text, locales_) : std::nullopt;
        // An unreadable or unusable file does not hide an entry in a later folder.
        if (!entry) continue;
        // Returns instead of going on, so that a hidden entry in the user's folder also hides the
        // system's entry of that id.
        if (entry->hidden) return std::nullopt;
        return Found{id, path->string(), std::move(*entry)};
    }
    return std::nullopt;
}

}  // namespace yipp
