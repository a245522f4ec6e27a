#pragma once

#include <optional>
#include <string>

namespace yipp {

// What is known of an app bundle.
struct AppInfo {
    std::string bundleID;
    std::string name;
    std::optional<std::string> executableName;

    friend bool operator==(const AppInfo&, const AppInfo&) = default;
};

// What the desktop knows of an app it launched (on Linux: the app id's desktop entry).
struct DesktopAppInfo {
    std::string desktopFileID;  // the app's identity, for example "org.gnome.Terminal.desktop"
    std::string name;           // localised name to show
    std::string entryPath;      // the desktop entry file
    std::optional<std::string> executableName;  // file name of the program it starts

    friend bool operator==(const DesktopAppInfo&, const DesktopAppInfo&) = default;
};

// Reads app metadata. Called from the sampler's thread, so implementations are thread-safe.
class AppInfoProvider {
public:
    virtual ~AppInfoProvider() = default;
    virtual std::optional<AppInfo> app(const std::string& bundlePath) = 0;
    // The app behind a desktop app id (RawProcess::appID); none where the desktop has no entry
    // for it, and on desktops without app ids.
    virtual std::optional<DesktopAppInfo> desktopApp(const std::string& appID) {
        (void)appID;
        return std::nullopt;
    }
};

}  // namespace yipp
