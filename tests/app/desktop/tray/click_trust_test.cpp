/*
 * Checks how a click position reported by a tray host is turned into a place to anchor a window,
 * and whether a point lies on a panel. Some hosts report points relative to their own bar, which
 * look like points near the screen's origin; those and points off every screen are swapped for a
 * corner of the first screen in the list. The screens above the tests pair a full geometry with
 * the area its panels leave free.
 */
#include "app/desktop/tray/click_trust.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

// 1920 × 1080 with a 32-pixel top bar.
const ScreenArea topBar{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)};
// 1920 × 1080 with a 48-pixel bottom panel.
const ScreenArea bottomPanel{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1032)};
// A small 320 × 240 screen, too narrow for a bar-relative point to be told from a real one.
const ScreenArea small{QRect(0, 0, 320, 240), QRect(0, 20, 320, 220)};
// A 1280 × 1024 screen right of the top-bar one, its bar 28 pixels tall.
const ScreenArea right{QRect(1920, 0, 1280, 1024), QRect(1920, 28, 1280, 996)};
// A screen that announces no panels, as sway's bar looks to an X client.
const ScreenArea unannounced{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)};

TEST(ClickTrust, KeepsPointsOnTheIconAndMovesOthersToTheTrayCorner) {
    struct Case {
        const char* name;
        QPoint reported;
        std::vector<ScreenArea> screens;
        QRect expected;
    };
    // The free area's corner pixel: x is 0 + 1920 - 1 = 1919 and y is 32, the first row below the
    // bar.
    const QRect topRight(1919, 32, 1, 1);
    // The doubtful square ends before 32 in both directions: (8, 19) is moved, while (32, 19) and
    // (8, 32) are kept. With a bottom panel the corner is the last free row, 1032 - 1 = 1031. With
    // no screens there is no corner to move to, so the point stays.
    const Case cases[] = {
        {"a tray icon at the right of a top bar",
         QPoint(1850, 12),
         {topBar},
         QRect(1850, 12, 1, 1)},
        {"relative to the bar on a wide screen", QPoint(8, 19), {topBar}, topRight},
        {"the screen's very origin", QPoint(0, 0), {topBar}, topRight},
        {"just past the bar's first pixels", QPoint(32, 19), {topBar}, QRect(32, 19, 1, 1)},
        {"below the first pixels", QPoint(8, 32), {topBar}, QRect(8, 32, 1, 1)},
        {"relative to the bar on a narrow screen", QPoint(8, 19), {small}, QRect(8, 19, 1, 1)},
        {"off every screen", QPoint(5000, 300), {topBar, right}, topRight},
        {"below every screen", QPoint(100, 1080), {topBar}, topRight},
        {"negative", QPoint(-8, -19), {topBar}, topRight},
        {"relative to a bottom panel", QPoint(8, 19), {bottomPanel}, QRect(1919, 1031, 1, 1)},
        {"a tray icon on a bottom panel",
         QPoint(1850, 1060),
         {bottomPanel},
         QRect(1850, 1060, 1, 1)},
        {"a tray icon on the second screen",
         QPoint(3150, 14),
         {topBar, right},
         QRect(3150, 14, 1, 1)},
        {"the second screen's origin", QPoint(1925, 10), {topBar, right}, topRight},
        {"the first screen being the right one",
         QPoint(-50, 10),
         {right, topBar},
         QRect(3199, 28, 1, 1)},
        {"no screens", QPoint(8, 19), {}, QRect(8, 19, 1, 1)},
        {"relative to a bar the screen does not announce",
         QPoint(8, 19),
         {unannounced},
         QRect(1279, 31, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trustedAnchor(c.reported, c.screens), c.expected);
    }
}

TEST(ClickTrust, APointIsOnABarOutsideTheAvailableArea) {
    EXPECT_TRUE(isOnABar(QPoint(1150, 12), {topBar}));
    EXPECT_TRUE(isOnABar(QPoint(1850, 1060), {bottomPanel}));
    EXPECT_TRUE(isOnABar(QPoint(3000, 10), {topBar, right}));
    EXPECT_FALSE(isOnABar(QPoint(1150, 400), {topBar}));
    // Full and free areas are equal here, so no point of this screen counts as a bar.
    EXPECT_FALSE(isOnABar(QPoint(100, 10), {unannounced}));
    EXPECT_FALSE(isOnABar(QPoint(5000, 10), {topBar}));
}

}  // namespace
}  // namespace yipp
