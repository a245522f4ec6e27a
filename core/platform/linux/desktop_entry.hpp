#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yipp::linux_apps {

// What the watchdog uses of one desktop entry file.
struct DesktopEntry {
    std::string name;                           // localised Name
    std::optional<std::string> icon;            // a theme icon name, or an absolute path
    std::optional<std::string> executableName;  // file name of TryExec, else of Exec's program
    bool hidden = false;                        // Hidden=true: the entry counts as deleted
    bool terminalEmulator = false;              // "TerminalEmulator" among the Categories

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// Message-locale names to try for "Name[...]", most specific first: from "de_DE.UTF-8@euro",
// "de_DE@euro", "de_DE", "de@euro", "de". Empty for "C", "POSIX" and an empty value.
std::vector<std::string> localeVariants(std::string_view messagesLocale);

// The [Desktop Entry] group of an application entry. Nothing without that group, for a Type
// other than Application, or without a Name (a Hidden entry needs no Name).
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text,
                                              const std::vector<std::string>& locales);

// The program's file name in an Exec line: the first word, quotes removed, after any leading
// "env" and VAR=value words.
std::optional<std::string> executableNameInExec(std::string_view exec);

}  // namespace yipp::linux_apps
