#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "app/desktop/screen_area.hpp"

namespace yipp {

// Where the popover goes, as pure functions of the dog's anchor, the screens and the content
// size. Coordinates are Qt's: y grows downwards. Under a top panel the popover hangs below
// the dog; over a bottom panel (the anchor in the lower half of its screen) it stands above
// it with the same margins mirrored.
struct PopoverPlacement {
    using Screen = ScreenArea;

    static constexpr int anchorGap = 6;  // between the dog and the panel
    static constexpr int panelEdgeGap =
        4;  // between the panel and the available edge next to the dog
    static constexpr int farEdgeGap = 8;     // between the panel and the opposite available edge
    static constexpr int frameGap = 8;       // from the screen edge when there is no anchor
    static constexpr int sideGap = 8;        // from the left and right available edges
    static constexpr int anchorOffset = 40;  // from the dog's middle to the panel's right edge
    static constexpr int noAnchorRightGap = 12;    // from the screen's right edge without an anchor
    static constexpr int listBudgetReserve = 240;  // header, footer and the rest around the list
    static constexpr int minListBudget = 120;
    static constexpr int maxListBudget = 520;

    // The first screen whose frame meets the anchor; else the primary screen, else the first.
    static std::optional<std::size_t> targetScreen(const std::optional<QRect>& anchor,
                                                   const std::vector<Screen>& screens,
                                                   std::optional<std::size_t> primary);

    // Whether the panel opens above the anchor: the anchor sits in the lower half of the screen.
    static bool opensAbove(const Screen& screen, const std::optional<QRect>& anchor);

    // The most height the panel may take on that screen.
    static int availableHeight(const Screen& screen, const std::optional<QRect>& anchor);

    // The row list's height budget for that much available height.
    static int listBudget(int availableHeight);

    // The panel's rectangle for content of `size`; its height is capped by the available height.
    static QRect place(QSize size, const Screen& screen, const std::optional<QRect>& anchor);

private:
    // The edge the panel grows away from (its top below the dog, its bottom above it).
    static int pinnedEdge(const Screen& screen, const std::optional<QRect>& anchor);
    // The opposite limit.
    static int farEdge(const Screen& screen, const std::optional<QRect>& anchor);
};

}  // namespace yipp
