/*
 * Checks how the desktop's theme is worked out from settings text and files. The first tests hand
 * text or numbers straight to the parsers, where no usable value gives nullopt. The fixture's test
 * then writes real files under a temporary home and lets readDesktopTheme pick the source by
 * desktop name, with the portal's answer passed in as an argument.
 */
#include "app/desktop/watchers/desktop_theme.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace yipp {
namespace {

TEST(DesktopTheme, ReadsPlasmasPanelTextColour) {
    struct Case {
        const char* name;
        const char* kdeglobals;
        std::optional<QColor> expected;
    };
    // The same key also stands under [Colors:View], with 1,2,3, so the group has to be respected.
    // Spaces around the equals sign are accepted, and a channel above 255 voids the whole colour.
    const Case cases[] = {
        {"Breeze Dark",
         "[General]\nColorScheme=BreezeDark\n\n[Colors:View]\nForegroundNormal=1,2,3\n\n"
         "[Colors:Window]\nBackgroundNormal=32,35,38\nForegroundNormal=252,252,252\n",
         QColor(252, 252, 252)},
        {"Breeze", "[Colors:Window]\nForegroundNormal = 35,38,41\n", QColor(35, 38, 41)},
        {"another group only", "[Colors:View]\nForegroundNormal=1,2,3\n", std::nullopt},
        {"garbage", "[Colors:Window]\nForegroundNormal=red\n", std::nullopt},
        {"out of range", "[Colors:Window]\nForegroundNormal=300,0,0\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kdePanelForeground(QString::fromUtf8(c.kdeglobals)), c.expected);
    }
}

TEST(DesktopTheme, ReadsAnLxqtThemesPanelBackground) {
    struct Case {
        const char* name;
        const char* sheet;
        std::optional<QColor> expected;
    };
    // Transparency is dropped: black at 50% must equal the opaque QColor(0, 0, 0). A gradient is
    // judged by its stop at 0, here #EFEFEF, and a palette reference names no colour of its own.
    const Case cases[] = {
        {"hex", "LXQtPanel #BackgroundWidget {\n    background-color: #000000;\n}",
         QColor(0, 0, 0)},
        {"rgba", "LXQtPanel #BackgroundWidget {\n    background: rgba(0, 0, 0, 50%);\n}",
         QColor(0, 0, 0)},
        {"a gradient's first stop",
         "LXQtPanel #BackgroundWidget {\n    background-color: qlineargradient(x1:0, y1:0, x2:0, "
         "y2:1, stop:0 #EFEFEF, stop:1 #c0c0c0);\n}",
         QColor(0xEF, 0xEF, 0xEF)},
        {"the palette's", "LXQtPanel #BackgroundWidget {\n    background: palette(window);\n}",
         std::nullopt},
        {"another rule", "LXQtPanel { background: #ffffff; }", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lxqtPanelBackground(QString::fromUtf8(c.sheet)), c.expected);
    }
}

TEST(DesktopTheme, ReadsGtksAndThePortalsDarkPreference) {
    EXPECT_EQ(gtkPrefersDark("[Settings]\ngtk-application-prefer-dark-theme=1\n"), true);
    EXPECT_EQ(gtkPrefersDark("[Settings]\ngtk-theme-name=Adwaita-dark\n"), true);
    // A theme name without the dark ending is a definite no, whereas a missing [Settings] group
    // leaves the question open.
    EXPECT_EQ(gtkPrefersDark("[Settings]\ngtk-theme-name=Adwaita\n"), false);
    EXPECT_EQ(gtkPrefersDark("[Other]\ngtk-theme-name=Adwaita-dark\n"), std::nullopt);
    EXPECT_EQ(gtkPrefersDark(""), std::nullopt);
    EXPECT_EQ(portalPrefersDark(1), true);
    EXPECT_EQ(portalPrefersDark(2), false);
    // Zero is the portal's "no preference"; unknown numbers such as 7 are treated the same way.
    EXPECT_EQ(portalPrefersDark(0), std::nullopt);
    EXPECT_EQ(portalPrefersDark(7), std::nullopt);
}

class DesktopThemeFilesTest : public ::testing::Test {
protected:
    // Replaces the file if it exists, and closes it on return, so a read that follows sees the
    // whole text. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    void write(const QString& relative, const QByteArray& text) {
        const QString path = home.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The directories match the "config/" and "data/" prefixes the tests pass to write().
    DesktopThemeFiles files(const QString& desktop) const {
        return {home.path() + "/config", {home.path() + "/data"}, desktop};
    }
    QTemporaryDir home;
};

TEST_F(DesktopThemeFilesTest, EachDesktopIsReadFromItsOwnSettings) {
    write("config/kdeglobals", "[Colors:Window]\nForegroundNormal=252,252,252\n");
    write("config/lxqt/lxqt.conf", "[General]\ntheme=dark\n");
    write("data/lxqt/themes/dark/lxqt-panel.qss",
          "LXQtPanel #BackgroundWidget {\n background: rgba(0, 0, 0, 50%);\n}");
    write("config/gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita\n");

    EXPECT_EQ(readDesktopTheme(files("KDE"), std::nullopt).panelForeground, QColor(252, 252, 252));
    // The theme name leads to the sheet: theme=dark selects themes/dark/lxqt-panel.qss, whose
    // black background makes the panel dark.
    EXPECT_EQ(readDesktopTheme(files("LXQt"), std::nullopt).darkPanel, true);
    // XFCE has no file of its own here, so GTK's Adwaita decides.
    EXPECT_EQ(readDesktopTheme(files("XFCE"), std::nullopt).darkPanel, false);
    EXPECT_EQ(readDesktopTheme(files("XFCE"), true).darkPanel, true) << "the portal first";
    EXPECT_EQ(readDesktopTheme(files("XFCE"), true).panelForeground, std::nullopt);

    // This name yields no panel sheet, so the answer falls through to Adwaita in settings.ini and
    // turns from true to false.
    write("config/lxqt/lxqt.conf", "[General]\ntheme=../../etc\n");
    EXPECT_EQ(readDesktopTheme(files("LXQt"), std::nullopt).darkPanel, false)
        << "no theme by that name: GTK's";
}

}  // namespace
}  // namespace yipp
