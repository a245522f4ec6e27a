#include "app/popover/popover_panel.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

// On a tiling Wayland compositor the panel floats only while its size cannot change, so with a
// fixed size its least and greatest sizes follow every new card; otherwise they stay open.
TEST(PopoverPanel, FixesItsSizeToEachCardOnlyWhenAskedTo) {
    struct Case {
        const char* name;
        bool composited;
        bool fixedSize;
    };
    const Case cases[] = {
        {"plain", false, false},
        {"composited", true, false},
        {"fixed", false, true},
        {"fixed and composited", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopoverPanel panel(c.composited, c.fixedSize);
        panel.setContent(new QWidget, QSize(300, 200));
        for (const QRect& card : {QRect(100, 40, 300, 200), QRect(80, 40, 360, 150)}) {
            panel.setCardGeometry(card);
            const QSize window = card.size() + QSize(2, 2) * panel.margin();
            EXPECT_EQ(panel.size(), window);
            if (c.fixedSize) {
                EXPECT_EQ(panel.minimumSize(), window);
                EXPECT_EQ(panel.maximumSize(), window);
            } else {
                EXPECT_EQ(panel.minimumSize(), QSize(0, 0));
                EXPECT_EQ(panel.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            }
        }
    }
}

}  // namespace
}  // namespace yipp
