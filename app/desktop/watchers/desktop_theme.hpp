#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace yipp {

// What the desktop's own settings tell of its panels' colours, for desktops whose theme Qt
// does not follow live (Plasma's colour scheme, lxqt's themes, GTK's dark preference).
struct DesktopTheme {
    std::optional<QColor> panelForeground;  // the text colour the panel draws in
    std::optional<bool> darkPanel;          // whether the panel is dark, where no colour is told

    friend bool operator==(const DesktopTheme&, const DesktopTheme&) = default;
};

// The settings portal's "color-scheme" (org.freedesktop.appearance): 1 prefers dark, 2 light,
// anything else no preference.
std::optional<bool> portalPrefersDark(uint32_t colorScheme);

// Plasma's kdeglobals: the window colours' ForegroundNormal ("252,252,252"), which its default
// panel theme draws in.
std::optional<QColor> kdePanelForeground(const QString& kdeglobals);

// An lxqt theme's panel style sheet: the background of LXQtPanel #BackgroundWidget, the first
// stop of a gradient; none for a palette() colour or a missing rule.
std::optional<QColor> lxqtPanelBackground(const QString& panelStyleSheet);

// GTK 3's settings.ini: dark with gtk-application-prefer-dark-theme, or a theme named dark.
std::optional<bool> gtkPrefersDark(const QString& settingsIni);

// Where the theme is read from.
struct DesktopThemeFiles {
    QString configHome;      // $XDG_CONFIG_HOME
    QStringList dataDirs;    // $XDG_DATA_HOME first, then $XDG_DATA_DIRS
    QString currentDesktop;  // $XDG_CURRENT_DESKTOP
    static DesktopThemeFiles fromEnvironment();
    QString kdeglobals() const { return configHome + QStringLiteral("/kdeglobals"); }
    QString lxqtConfig() const { return configHome + QStringLiteral("/lxqt/lxqt.conf"); }
    QString gtkSettings() const { return configHome + QStringLiteral("/gtk-3.0/settings.ini"); }
};

// The desktop's theme from its files, the portal's preference (when it answered) filling in
// where the files tell nothing.
DesktopTheme readDesktopTheme(const DesktopThemeFiles& files, std::optional<bool> portalDark);

}  // namespace yipp
