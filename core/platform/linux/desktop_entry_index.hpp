#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/linux/desktop_entry.hpp"

namespace yipp {

// Finds the desktop entry of an app id in the XDG "applications" folders, in order of
// precedence: the first entry found wins, and a Hidden one hides the app.
// It keeps no state beyond its folders; callers cache what they found.
class DesktopEntryIndex {
public:
    // Answers an environment variable, or nothing when it is not set.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    struct Found {
        std::string desktopFileID;  // path below "applications/" with "/" as "-"
        std::string path;           // the entry file
        linux_apps::DesktopEntry entry;

        friend bool operator==(const Found&, const Found&) = default;
    };

    DesktopEntryIndex(std::vector<std::string> applicationFolders,
                      std::vector<std::string> locales);

    // $XDG_DATA_HOME then $XDG_DATA_DIRS (with their defaults), then the Flatpak and snap
    // export folders where they are not listed; names localised for the message locale.
    static DesktopEntryIndex fromEnvironment(const Environment& environment);

    // The entry "<appID>.desktop", also where a "-" of the id is a subfolder.
    std::optional<Found> find(std::string_view appID) const;

    const std::vector<std::string>& applicationFolders() const { return folders_; }
    const std::vector<std::string>& locales() const { return locales_; }

private:
    std::vector<std::string> folders_;
    std::vector<std::string> locales_;
};

}  // namespace yipp
