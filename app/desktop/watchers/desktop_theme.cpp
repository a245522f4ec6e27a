/*
 * Turns the theme settings of Plasma, lxqt and GTK into either the panel's text colour or a
 * verdict of dark or light. The parsers work on text alone, and readDesktopTheme chooses which
 * files to read and in which order their answers count. No result is kept between calls, so each
 * call sees the files as they are then. A file that cannot be opened reads as empty text and so
 * acts like one that lacks the key.
 */
#include "app/desktop/watchers/desktop_theme.hpp"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace yipp {
namespace {

// The comparison in isDark is strict: a grey of 127 is dark, 128 is light.
constexpr int lightFrom = 128;  // of 255: a grey at least this light is a light colour

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.read(256 * 1024));
}

// The value of `key` in `[group]` of an INI text, trimmed; none when absent.
std::optional<QString> iniValue(const QString& text, const QString& group, const QString& key) {
    // The header line must equal the group exactly, case included, and the first matching key
    // wins. A line is cut at its first equals sign, so "a = b=c" gives "b=c" for "a"; lines with
    // no key before the sign are skipped.
    bool inGroup = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

std::optional<QColor> colourFromText(const QString& text) {
    // The pattern stops after the third number, so an alpha value is ignored: "rgba(30, 30, 30,
    // 80%)" gives 30, 30, 30.
    static const QRegularExpression rgb(
        QStringLiteral(R"(^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))"));
    const QRegularExpressionMatch match = rgb.match(text);
    if (match.hasMatch())
        return QColor(match.captured(1).toInt(), match.captured(2).toInt(),
                      match.captured(3).toInt());
    // Other text goes to QColor's own parser, which knows "#202020" and "black" but finds
    // "palette(window)" invalid.
    const QColor named(text);
    if (named.isValid()) return named;
    return std::nullopt;
}

bool isDark(const QColor& colour) {
    // qGray weighs the channels (11 red, 16 green, 5 blue, over 32) instead of averaging them:
    // pure yellow gives 215 and is light, pure blue gives 39 and is dark.
    return qGray(colour.rgb()) < lightFrom;
}

std::optional<QColor> lxqtThemeBackground(const DesktopThemeFiles& files) {
    const std::optional<QString> theme =
        iniValue(readText(files.lxqtConfig()), QStringLiteral("General"), QStringLiteral("theme"));
    // The name has to be a single folder of the path built below, so one with a slash is refused.
    if (!theme || theme->isEmpty() || theme->contains(QLatin1Char('/'))) return std::nullopt;
    for (const QString& dataDir : files.dataDirs) {
        const QString sheet =
            dataDir + QStringLiteral("/lxqt/themes/") + *theme + QStringLiteral("/lxqt-panel.qss");
        // The first folder that has the sheet decides, even if no colour is found in it; later
        // folders are not tried.
        if (QFile::exists(sheet)) return lxqtPanelBackground(readText(sheet));
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> portalPrefersDark(uint32_t colorScheme) {
    if (colorScheme == 1) return true;
    if (colorScheme == 2) return false;
    return std::nullopt;
}

std::optional<QColor> kdePanelForeground(const QString& kdeglobals) {
    const std::optional<QString> value =
        iniValue(kdeglobals, QStringLiteral("Colors:Window"), QStringLiteral("ForegroundNormal"));
    if (!value) return std::nullopt;
    const QStringList parts = value->split(QLatin1Char(','));
    // More than three parts are accepted and the rest ignored, but one bad channel discards the
    // whole colour: "252,300,0" gives none.
    if (parts.size() < 3) return std::nullopt;
    int channels[3] = {};
    for (int index = 0; index < 3; ++index) {
        bool ok = false;
        channels[index] = parts[index].trimmed().toInt(&ok);
        if (!ok || channels[index] < 0 || channels[index] > 255) return std::nullopt;
    }
    return QColor(channels[0], channels[1], channels[2]);
}

std::optional<QColor> lxqtPanelBackground(const QString& panelStyleSheet) {
    // The block runs to the first closing brace, and its first background or background-color
    // declaration is used; background-image does not match. From "LXQtPanel #BackgroundWidget {
    // background-color: #202020; }" the value is "#202020", a grey of 32 and so dark.
    static const QRegularExpression rule(
        QStringLiteral(R"(LXQtPanel\s+#BackgroundWidget\s*\{([^}]*)\})"));
    static const QRegularExpression background(
        QStringLiteral(R"(background(?:-color)?\s*:\s*([^;]+))"));
    static const QRegularExpression firstStop(QStringLiteral(R"(stop\s*:\s*[\d.]+\s+([^,)]+\)?))"));
    const QRegularExpressionMatch block = rule.match(panelStyleSheet);
    if (!block.hasMatch()) return std::nullopt;
    const QRegularExpressionMatch value = background.match(block.captured(1));
    if (!value.hasMatch()) return std::nullopt;
    const QString text = value.captured(1).trimmed();
    if (text.startsWith(QStringLiteral("qlineargradient"))) {
        const QRegularExpressionMatch stop = firstStop.match(text);
        return stop.hasMatch() ? colourFromText(stop.captured(1).trimmed()) : std::nullopt;
    }
    return colourFromText(text);
}

std::optional<bool> gtkPrefersDark(const QString& settingsIni) {
    const QString group = QStringLiteral("Settings");
    const std::optional<QString> prefer =
        iniValue(settingsIni, group, QStringLiteral("gtk-application-prefer-dark-theme"));
    // Any other value, 0 included, does not mean light but leaves the choice to the theme's name:
    // with 0, "Adwaita-dark" is still dark and "Adwaita" is not.
    if (prefer && (*prefer == QStringLiteral("1") || *prefer == QStringLiteral("true")))
        return true;
    const std::optional<QString> theme =
        iniValue(settingsIni, group, QStringLiteral("gtk-theme-name"));
    if (theme && !theme->isEmpty())
        return theme->contains(QStringLiteral("dark"), Qt::CaseInsensitive);
    return std::nullopt;
}

DesktopThemeFiles DesktopThemeFiles::fromEnvironment() {
    DesktopThemeFiles files;
    files.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    files.dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    files.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    return files;
}

DesktopTheme readDesktopTheme(const DesktopThemeFiles& files, std::optional<bool> portalDark) {
    DesktopTheme theme;
    // Splitting first means whole names are compared, so a longer name that merely contains "KDE"
    // does not count.
    const QStringList desktops = files.currentDesktop.split(QLatin1Char(':'));
    if (desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive))
        theme.panelForeground = kdePanelForeground(readText(files.kdeglobals()));
    // A known text colour settles the matter, and darkPanel stays empty. At most one of the two
    // members is set in any result.
    if (theme.panelForeground) return theme;
    if (desktops.contains(QStringLiteral("LXQt"), Qt::CaseInsensitive)) {
        if (const std::optional<QColor> background = lxqtThemeBackground(files)) {
            theme.darkPanel = isDark(*background);
            return theme;
        }
    }
    // This tests whether the portal answered, not what it said: a stored false, meaning light,
    // also wins over GTK's file.
    theme.darkPanel = portalDark ? portalDark : gtkPrefersDark(readText(files.gtkSettings()));
    return theme;
}

}  // namespace yipp
