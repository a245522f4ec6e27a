#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace yipp {

// Icons for the rows, looked up in the icon theme once per path and kept for the life of the
// program. One instance is shared by every popover opening.
class AppIcons {
public:
    // Answers the theme's icon of that name, or a null icon when the theme has none.
    using ThemeLookup = std::function<QIcon(const QString& name)>;

    static constexpr const char* genericAppName = "application-x-executable";
    static constexpr const char* terminalName = "utilities-terminal";

    // By default the desktop's current icon theme.
    explicit AppIcons(ThemeLookup theme = {});

    // For a desktop entry its Icon (a theme name or an absolute file); else the theme icon
    // named after the file at `bundlePath` (as is, without ".app" or ".desktop", lower case);
    // else a generic application icon.
    QIcon icon(const std::string& bundlePath);
    // For lone processes.
    QIcon terminal();

    // The names tried for a path, in order.
    static std::vector<QString> candidateNames(const std::string& bundlePath);

private:
    QIcon desktopEntryIcon(const std::string& bundlePath);
    QIcon themed(const QString& name, const std::string& bundledGlyph);

    ThemeLookup theme_;
    std::unordered_map<std::string, QIcon> cache_;
    QIcon generic_;
    QIcon terminal_;
};

}  // namespace yipp
