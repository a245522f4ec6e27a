#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yipp {

// Launch at login through the XDG autostart folder: the session starts every desktop entry in
// "<config>/autostart" when the user logs in. The file is the whole state; nothing on Linux
// waits for the user's approval.
class AutostartEntry {
public:
    // Kept from the first releases, so an entry written then is still found and replaced.
    static constexpr const char* fileName = "yippYippCPU.desktop";

    // `configFolder` plays $XDG_CONFIG_HOME; `programPath` is the absolute path to start;
    // `installed` tells a copy reached through $PATH from one run out of a build tree.
    AutostartEntry(std::filesystem::path configFolder, std::filesystem::path programPath,
                   bool installed = false);
    // $XDG_CONFIG_HOME (else ~/.config) and the running program, by its stable path.
    static AutostartEntry forCurrentUser();

    // The path to start `running` by at the next login: the first entry of `searchPath` (a
    // $PATH list) that is the very same file, such as /usr/bin/yippYippCPU or a link into a
    // versioned folder, which an update replaces in place; else `running` itself (a build
    // tree). A running program whose file was replaced reads " (deleted)"; that is dropped.
    static std::filesystem::path stableProgramPath(std::filesystem::path running,
                                                   std::string_view searchPath);
    // That first entry of `searchPath`, or none when `running` is not reached through it.
    static std::optional<std::filesystem::path> installedProgramPath(std::filesystem::path running,
                                                                     std::string_view searchPath);

    const std::filesystem::path& programPath() const { return programPath_; }
    std::filesystem::path folder() const;
    std::filesystem::path filePath() const;

    bool isEnabled() const;
    // Writes or removes the entry; returns why that failed, or none.
    std::optional<std::string> set(bool enabled) const;
    // An installed copy takes over an existing entry that reads otherwise (one naming a build
    // tree, or an older form), so login starts the copy that updates keep current. A build
    // tree's copy never rewrites an entry. Returns why rewriting failed, or none.
    std::optional<std::string> adoptIfInstalled() const;

    // The whole desktop entry this class writes.
    std::string contents() const;
    // `program` as one quoted argument of an Exec key, escaped so that a reader gets exactly
    // these bytes back: quoting first, then "%%" for field codes, then the file's own escapes.
    static std::string execValue(const std::string& program);

private:
    std::optional<std::string> write() const;
    std::optional<std::string> remove() const;

    std::filesystem::path configFolder_;
    std::filesystem::path programPath_;
    bool installed_;
};

}  // namespace yipp
