/*
 * Checks how the tray icon's ink is picked and that the two fixed inks stay readable. The first
 * test runs a table of choices and hints through trayInkFor and compares each result with the ink
 * and halo expected. The second measures the grey levels of the fixed inks that the table relies
 * on.
 */
#include "app/dog/tray_ink.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(TrayInk, FollowsTheChoiceThenTheTrayThenTheDesktopThenThePalette) {
    const QColor white(255, 255, 255);
    const QColor ink(40, 40, 40);
    struct Case {
        const char* name;
        TrayInkChoice choice;
        TrayPanelHints hints;
        std::optional<TrayInk> expected;
    };
    // Read top to bottom, the rows give the precedence: a fixed choice ignores the hints, then
    // comes the tray's own colour, then GNOME, then the theme. A tray colour is kept exactly and
    // just borrows a halo: white takes the light ink's halo, 40-grey takes the dark one's. With no
    // hint the result is nullopt, which leaves the colour to the palette.
    const Case cases[] = {
        {"light", TrayInkChoice::light, {}, TrayInks::light()},
        {"dark", TrayInkChoice::dark, {}, TrayInks::dark()},
        {"dark over a dark tray and GNOME", TrayInkChoice::dark, {white, true}, TrayInks::dark()},
        {"light over a light tray", TrayInkChoice::light, {ink, false}, TrayInks::light()},
        {"a tray asking for white",
         TrayInkChoice::automatic,
         {white, false},
         TrayInk{white, TrayInks::light().halo}},
        {"a tray asking for near-black",
         TrayInkChoice::automatic,
         {ink, false},
         TrayInk{ink, TrayInks::dark().halo}},
        {"the tray wins over GNOME",
         TrayInkChoice::automatic,
         {ink, true},
         TrayInk{ink, TrayInks::dark().halo}},
        {"GNOME's dark top bar", TrayInkChoice::automatic, {std::nullopt, true}, TrayInks::light()},
        {"nothing told: the palette", TrayInkChoice::automatic, {}, std::nullopt},
        {"Breeze Dark's panel text",
         TrayInkChoice::automatic,
         {std::nullopt, false, {QColor(252, 252, 252), std::nullopt}},
         TrayInk{QColor(252, 252, 252), TrayInks::light().halo}},
        {"the tray wins over the theme",
         TrayInkChoice::automatic,
         {ink, false, {white, true}},
         TrayInk{ink, TrayInks::dark().halo}},
        {"a dark lxqt theme",
         TrayInkChoice::automatic,
         {std::nullopt, false, {std::nullopt, true}},
         TrayInks::light()},
        {"a light GTK theme",
         TrayInkChoice::automatic,
         {std::nullopt, false, {std::nullopt, false}},
         TrayInks::dark()},
        {"GNOME's bar stays dark in a light theme",
         TrayInkChoice::automatic,
         {std::nullopt, true, {std::nullopt, false}},
         TrayInks::light()},
        {"chosen light over a light theme",
         TrayInkChoice::light,
         {std::nullopt, false, {std::nullopt, false}},
         TrayInks::light()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trayInkFor(c.choice, c.hints), c.expected);
    }
}

TEST(TrayInk, EachFixedInkIsHaloedInTheOtherBrightness) {
    for (const TrayInk& fixed : {TrayInks::light(), TrayInks::dark()}) {
        // qGray runs from 0 to 255, so a gap above 200 puts ink and halo near opposite ends. With
        // the light ink above 230 its halo can only be the darker one, and with the dark ink below
        // 30 its halo must be the brighter.
        EXPECT_GT(std::abs(qGray(fixed.ink.rgb()) - qGray(fixed.halo.rgb())), 200);
    }
    EXPECT_GT(qGray(TrayInks::light().ink.rgb()), 230);
    EXPECT_LT(qGray(TrayInks::dark().ink.rgb()), 30);
}

}  // namespace
}  // namespace yipp
