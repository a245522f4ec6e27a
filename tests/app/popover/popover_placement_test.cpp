#include "app/popover/popover_placement.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

using Screen = PopoverPlacement::Screen;

// A 1920 × 1080 laptop screen with a 32-pixel top panel, and a 1280 × 1024 screen to its right
// with a 28-pixel top panel.
const std::vector<Screen> twoScreens{
    {QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
    {QRect(1920, 0, 1280, 1024), QRect(1920, 28, 1280, 996)},
};
const QSize content(380, 500);

TEST(PopoverPlacement, PicksTheScreenUnderTheDogElseThePrimaryElseTheFirst) {
    EXPECT_EQ(PopoverPlacement::targetScreen(QRect(3000, 2, 20, 24), twoScreens, 0), 1u);
    EXPECT_EQ(PopoverPlacement::targetScreen(QRect(100, 2, 20, 24), twoScreens, 1), 0u);
    EXPECT_EQ(PopoverPlacement::targetScreen(std::nullopt, twoScreens, 1), 1u);
    EXPECT_EQ(PopoverPlacement::targetScreen(QRect(9000, 9000, 20, 20), twoScreens, 1), 1u)
        << "off every screen";
    EXPECT_EQ(PopoverPlacement::targetScreen(std::nullopt, twoScreens, std::nullopt), 0u);
    EXPECT_EQ(PopoverPlacement::targetScreen(QRect(0, 0, 20, 20), {}, std::nullopt), std::nullopt);
}

TEST(PopoverPlacement, KeepsThePanelInsideTheScreenUnderTheDog) {
    struct Case {
        const char* name;
        std::optional<QRect> anchor;
        std::size_t screen;
        QRect expected;
    };
    const Case cases[] = {
        // Middle 22 + 40 would put the left edge far off screen: clamped 8 inside.
        {"near the left end", QRect(10, 4, 24, 24), 0, QRect(8, 36, 380, 500)},
        // Middle 3190 + 40 − 380 = 2850 would cross the right edge: its right edge stays 8 inside.
        {"near the right end", QRect(3180, 2, 20, 24), 1, QRect(2812, 32, 380, 500)},
        // The right edge 40 past the dog's middle (1000 + 40), 6 under the dog.
        {"in the middle", QRect(990, 6, 20, 20), 0, QRect(660, 36, 380, 500)},
        {"deep in a tall panel", QRect(990, 20, 20, 30), 0, QRect(660, 56, 380, 500)},
        // The screen's right edge − 12, 4 under the available top (below the frame's top + 8).
        {"without an anchor", std::nullopt, 1, QRect(2808, 32, 380, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PopoverPlacement::place(content, twoScreens[c.screen], c.anchor), c.expected);
    }
}

TEST(PopoverPlacement, TheListBudgetFollowsTheAvailableHeightWithinItsBounds) {
    const QRect anchor(500, 0, 20, 20);  // the panel's top lands at 26
    for (const auto& [available, budget] :
         std::vector<std::pair<int, int>>{{300, 120}, {600, 360}, {1000, 520}}) {
        SCOPED_TRACE(available);
        // The bottom margin is 8, so the screen is 26 + available + 8 tall.
        const int height = 26 + available + 8;
        const Screen screen{QRect(0, 0, 1000, height), QRect(0, 0, 1000, height)};
        EXPECT_EQ(PopoverPlacement::availableHeight(screen, anchor), available);
        EXPECT_EQ(PopoverPlacement::listBudget(available), budget);
    }
}

TEST(PopoverPlacement, ContentTallerThanTheScreenTakesTheAvailableHeight) {
    const QRect card =
        PopoverPlacement::place(QSize(380, 5000), twoScreens[0], QRect(990, 6, 20, 20));
    EXPECT_EQ(card.top(), 36);
    EXPECT_EQ(card.height(), 1080 - 8 - 36);
}

TEST(PopoverPlacement, OverABottomPanelItOpensAboveTheDogWithTheMarginsMirrored) {
    const Screen bottomPanel{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
    const QRect dog(1800, 1046, 24, 28);
    ASSERT_TRUE(PopoverPlacement::opensAbove(bottomPanel, dog));
    // The bottom edge 6 over the dog (1040) but 4 inside the available bottom (1036); the top
    // limit 8 under the available top.
    EXPECT_EQ(PopoverPlacement::availableHeight(bottomPanel, dog), 1036 - 8);
    EXPECT_EQ(PopoverPlacement::place(content, bottomPanel, dog), QRect(1472, 536, 380, 500));
    EXPECT_EQ(PopoverPlacement::place(QSize(380, 5000), bottomPanel, dog),
              QRect(1472, 8, 380, 1028));
    EXPECT_FALSE(PopoverPlacement::opensAbove(bottomPanel, std::nullopt));
}

TEST(PopoverPlacement, AScreenTooSmallForTheMarginsLeavesNoRoomRatherThanANegativeOne) {
    const Screen tiny{QRect(0, 0, 300, 20), QRect(0, 0, 300, 20)};
    EXPECT_EQ(PopoverPlacement::availableHeight(tiny, QRect(100, 0, 10, 10)), 0);
    EXPECT_EQ(PopoverPlacement::place(content, tiny, QRect(100, 0, 10, 10)).height(), 0);
}

}  // namespace
}  // namespace yipp
