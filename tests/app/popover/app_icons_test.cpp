#include "app/popover/app_icons.hpp"

#include <gtest/gtest.h>

#include <QPixmap>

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
    EXPECT_EQ(AppIcons::candidateNames("/usr/lib/firefox/firefox"),
              (std::vector<QString>{"firefox"}));
    EXPECT_TRUE(AppIcons::candidateNames("").empty());
}

TEST(AppIcons, LooksEachPathUpOnceAndFallsBackToAGenericIcon) {
    std::vector<QString> asked;
    AppIcons icons([&asked](const QString& name) {
        asked.push_back(name);
        return name == "gimp" ? solid(Qt::red) : QIcon();
    });
    const QIcon gimp = icons.icon("/opt/GIMP.app");
    EXPECT_EQ(gimp.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(icons.icon("/opt/GIMP.app").cacheKey(), gimp.cacheKey());
    EXPECT_EQ(asked, (std::vector<QString>{"GIMP.app", "GIMP", "gimp.app", "gimp"}))
        << "once per path";

    const QIcon unknown = icons.icon("/opt/unknown");
    EXPECT_FALSE(unknown.isNull()) << "our own glyph without a theme";
    EXPECT_EQ(asked.back(), AppIcons::genericAppName);
    EXPECT_FALSE(icons.terminal().isNull());
    EXPECT_EQ(asked.back(), AppIcons::terminalName);
}

TEST(AppIcons, TheDesktopThemeOrOurGlyphAlwaysGivesAnIcon) {
    AppIcons icons;
    EXPECT_FALSE(icons.terminal().isNull());
    EXPECT_FALSE(icons.icon("/nowhere/at/all").isNull());
}

}  // namespace
}  // namespace yipp
