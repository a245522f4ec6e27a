/*
 * Computes the popover's screen and rectangle from plain geometry, keeping no state. A caller
 * picks a screen with targetScreen, can turn availableHeight into a list budget, and then calls
 * place with the content's size. opensAbove is the shared decision: the pinned edge, the far edge
 * and the final position all ask it, so they must be given the same screen and anchor to agree.
 */
#include "app/popover/popover_placement.hpp"

#include <algorithm>
#include <cmath>

namespace yipp {

std::optional<std::size_t> PopoverPlacement::targetScreen(const std::optional<QRect>& anchor,
                                                          const std::vector<Screen>& screens,
                                                          std::optional<std::size_t> primary) {
    if (anchor) {
        for (std::size_t index = 0; index < screens.size(); ++index) {
            // An anchor that straddles two screens goes to the one earlier in the list.
            if (screens[index].frame.intersects(*anchor)) return index;
        }
    }
    // A primary index past the end of the list is ignored.
    if (primary && *primary < screens.size()) return primary;
    if (!screens.empty()) return 0;
    return std::nullopt;
}

bool PopoverPlacement::opensAbove(const Screen& screen, const std::optional<QRect>& anchor) {
    if (!anchor) return false;
    const double anchorMiddle = anchor->y() + anchor->height() / 2.0;
    const double screenMiddle = screen.frame.y() + screen.frame.height() / 2.0;
    // An anchor exactly in the middle opens below.
    return anchorMiddle > screenMiddle;
}

int PopoverPlacement::pinnedEdge(const Screen& screen, const std::optional<QRect>& anchor) {
    if (opensAbove(screen, anchor)) {
        // The stricter limit wins: with the available bottom at 1040 and the anchor's top at 1044,
        // the candidates are 1036 and 1038, so the panel's bottom edge is pinned at 1036.
        return std::min(bottomEdge(screen.available) - panelEdgeGap, anchor->y() - anchorGap);
    }
    const int under = anchor ? bottomEdge(*anchor) + anchorGap : screen.frame.y() + frameGap;
    return std::max(screen.available.y() + panelEdgeGap, under);
}

int PopoverPlacement::farEdge(const Screen& screen, const std::optional<QRect>& anchor) {
    return opensAbove(screen, anchor) ? screen.available.y() + farEdgeGap
                                      : bottomEdge(screen.available) - farEdgeGap;
}

int PopoverPlacement::availableHeight(const Screen& screen, const std::optional<QRect>& anchor) {
    const int pinned = pinnedEdge(screen, anchor);
    const int far = farEdge(screen, anchor);
    // A screen too small for the margins leaves no room rather than a negative height.
    return std::max(0, opensAbove(screen, anchor) ? pinned - far : far - pinned);
}

int PopoverPlacement::listBudget(int availableHeight) {
    // A height of 600 leaves 360 for the list; 300 would leave 60 and is raised to 120; 900 would
    // leave 660 and is cut to 520.
    return std::clamp(availableHeight - listBudgetReserve, minListBudget, maxListBudget);
}

QRect PopoverPlacement::place(QSize size, const Screen& screen,
                              const std::optional<QRect>& anchor) {
    const int width = size.width();
    // The reference is the panel's wished right edge. An anchor at x 1000 and 24 wide gives 1012 +
    // 40 = 1052, so a panel 380 wide starts at 672.
    const double reference = anchor
                                 ? anchor->x() + anchor->width() / 2.0 + anchorOffset
                                 : static_cast<double>(rightEdge(screen.frame) - noAnchorRightGap);
    double x = reference - width;
    x = std::max(x, static_cast<double>(screen.available.x() + sideGap));
    // When both clamps apply the right one wins, so the panel never runs off the right edge.
    x = std::min(x, static_cast<double>(rightEdge(screen.available) - width - sideGap));

    // Only the height is capped; the width is kept even on a screen narrower than the panel.
    const int height = std::max(0, std::min(size.height(), availableHeight(screen, anchor)));
    const int pinned = pinnedEdge(screen, anchor);
    // Above the anchor the bottom edge is fixed, so a shorter panel starts lower.
    const int y = opensAbove(screen, anchor) ? pinned - height : pinned;
    return QRect(static_cast<int>(std::lround(x)), y, width, height);
}

}  // namespace yipp
