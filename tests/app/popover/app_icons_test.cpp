/*
 * Checks how AppIcons gets from a path to an icon: the names it tries, the icon a desktop entry
 * points to, and the glyph that remains when nothing is found. Most tests pass in a lookup
 * function that records each name it is asked for, so they can check the order of the questions
 * and that none is repeated. Plain one-colour icons tell by their centre pixel which source won.
 */
#include "app/popover/app_icons.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

namespace yipp {
namespace {

QIcon solid(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

TEST(AppIcons, TriesTheFileNameWithAndWithoutAppInEitherCase) {
    EXPECT_EQ(AppIcons::candidateNames("/Applications/Zed Edit.app"),
              (std::vector<QString>{"Zed Edit.app", "Zed Edit", "zed edit.app", "zed edit"}));
    // With no .app to drop and no capitals to lower, the four forms are one and the same, and it
    // is listed once.
    EXPECT_EQ(AppIcons::candidateNames("/usr/lib/firefox/firefox"),
              (std::vector<QString>{"firefox"}));
    EXPECT_TRUE(AppIcons::candidateNames("").empty());
}

TEST(AppIcons, LooksEachPathUpOnceAndFallsBackToAGenericIcon) {
    std::vector<QString> asked;
    // Only the last candidate for GIMP.app succeeds, so the record shows the full order of
    // attempts.
    AppIcons icons([&asked](const QString& name) {
        asked.push_back(name);
        return name == "gimp" ? solid(Qt::red) : QIcon();
    });
    const QIcon gimp = icons.icon("/opt/GIMP.app");
    EXPECT_EQ(gimp.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // The second request adds nothing to the list checked below, and the equal cache key shows
    // that the same icon comes back.
    EXPECT_EQ(icons.icon("/opt/GIMP.app").cacheKey(), gimp.cacheKey());
    EXPECT_EQ(asked, (std::vector<QString>{"GIMP.app", "GIMP", "gimp.app", "gimp"}))
        << "once per path";

    const QIcon unknown = icons.icon("/opt/unknown");
    EXPECT_FALSE(unknown.isNull()) << "our own glyph without a theme";
    // The generic name is asked for last, after the path's own names. The lookup fails for it too,
    // so the icon is the built-in glyph.
    EXPECT_EQ(asked.back(), AppIcons::genericAppName);
    EXPECT_FALSE(icons.terminal().isNull());
    EXPECT_EQ(asked.back(), AppIcons::terminalName);
}

QColor centre(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

TEST(AppIcons, DesktopEntriesGiveTheirIconByThemeNameOrFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&folder](const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes as the lambda returns, so the text is on disk before an icon is
        // requested.
        file.write(text);
        return folder.filePath(name).toStdString();
    };
    const QString png = folder.filePath("picture.png");
    QPixmap green(16, 16);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(png));

    const std::string themed =
        write("org.example.Busy.desktop", "[Desktop Entry]\nName=Busy\nIcon=busy-bee\n");
    const std::string filed = write("org.example.File.desktop",
                                    "[Desktop Entry]\nName=File\nIcon=" + png.toUtf8() + "\n");
    // The fallback name is the entry's file name without .desktop, org.example.Lost, and not the
    // value of its Name key.
    const std::string missing =
        write("org.example.Lost.desktop", "[Desktop Entry]\nName=Lost\nIcon=/nowhere/lost.png\n");
    std::vector<QString> asked;
    AppIcons icons([&asked](const QString& name) {
        asked.push_back(name);
        if (name == "busy-bee") return solid(Qt::blue);
        if (name == "org.example.Lost") return solid(Qt::red);
        return QIcon();
    });
    EXPECT_EQ(centre(icons.icon(themed)), QColor(Qt::blue));
    // The name from the Icon key is tried first, and a hit ends the search, so the entry's file
    // name is not asked for.
    EXPECT_EQ(asked, (std::vector<QString>{"busy-bee"}));
    EXPECT_EQ(centre(icons.icon(filed)), QColor(Qt::green));
    EXPECT_EQ(centre(icons.icon(missing)), QColor(Qt::red))
        << "a missing icon file falls back to the entry's name";
}

TEST(AppIcons, TheDesktopThemeOrOurGlyphAlwaysGivesAnIcon) {
    // Uses the default lookup, so the outcome must not depend on which icon theme the machine has.
    AppIcons icons;
    EXPECT_FALSE(icons.terminal().isNull());
    EXPECT_FALSE(icons.icon("/nowhere/at/all").isNull());
}

}  // namespace
}  // namespace yipp
