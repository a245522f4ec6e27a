/*
 * Finds an icon for an application's path by trying ever less specific sources: the icon its
 * desktop entry names, then theme icons named after the file, then one generic icon. Theme lookups
 * all go through a single replaceable function that answers a null icon for an unknown name, and
 * that null is what moves the search on. The outcome is cached by path, so the search runs once
 * for each path.
 */
#include "app/popover/app_icons.hpp"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "app/desktop/desktop_entry_icon.hpp"
#include "app/popover/popover_style.hpp"

namespace yipp {

namespace {

constexpr double bundledGlyphPixels = 18;

// Asks before fetching, so that an unknown name gives a null icon and the callers go on to their
// next choice.
QIcon themeIcon(const QString& name) {
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

}  // namespace

AppIcons::AppIcons(ThemeLookup theme) : theme_(theme ? std::move(theme) : ThemeLookup(themeIcon)) {}

std::vector<QString> AppIcons::candidateNames(const std::string& bundlePath) {
    const QString file = QFileInfo(QString::fromStdString(bundlePath)).fileName();
    std::vector<QString> names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    // "Firefox.app" gives Firefox.app, Firefox, firefox.app and firefox; "htop" gives one name,
    // since add() drops repeats.
    QString bare = file;
    for (const QLatin1String suffix : {QLatin1String(".app"), QLatin1String(".desktop")}) {
        if (file.endsWith(suffix)) bare = file.chopped(suffix.size());
    }
    add(file);
    add(bare);
    add(file.toLower());
    add(bare.toLower());
    return names;
}

QIcon AppIcons::icon(const std::string& bundlePath) {
    const auto cached = cache_.find(bundlePath);
    if (cached != cache_.end()) return cached->second;
    QIcon found = desktopEntryIcon(bundlePath);
    // The check at the top of the loop keeps an icon from the desktop entry from being overwritten
    // by a name guess.
    for (const QString& name : candidateNames(bundlePath)) {
        if (!found.isNull()) break;
        found = theme_(name);
        if (!found.isNull()) break;
    }
    if (found.isNull()) {
        if (generic_.isNull()) generic_ = themed(QString::fromLatin1(genericAppName), "app");
        found = generic_;
    }
    // The generic icon is cached as well, so a path without an icon of its own is not searched
    // again.
    cache_.emplace(bundlePath, found);
    return found;
}

QIcon AppIcons::desktopEntryIcon(const std::string& bundlePath) {
    if (!bundlePath.ends_with(".desktop")) return {};
    const auto icon = desktopEntryIconName(bundlePath);
    if (!icon) return {};
    const QString name = QString::fromStdString(*icon);
    if (!name.startsWith(QLatin1Char('/'))) return theme_(name);
    // QIcon is not null even for a file that does not exist, so the file is checked first; a null
    // icon here lets the name guesses run.
    return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
}

QIcon AppIcons::terminal() {
    if (terminal_.isNull()) terminal_ = themed(QString::fromLatin1(terminalName), "terminal");
    return terminal_;
}

QIcon AppIcons::themed(const QString& name, const std::string& bundledGlyph) {
    const QIcon fromTheme = theme_(name);
    if (!fromTheme.isNull()) return fromTheme;
    // Without an icon theme (a bare session), a glyph of our own keeps the row from looking broken.
    return PopoverStyle::glyphIcon(bundledGlyph, bundledGlyphPixels, QColor(96, 96, 96));
}

}  // namespace yipp
