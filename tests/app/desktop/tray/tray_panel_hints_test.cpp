/*
 * Checks two pure helpers: one decides from a desktop name whether its panel is always dark, the
 * other turns a tray's list of colour numbers into one colour.
 */
#include "app/desktop/tray/tray_panel_hints.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(TrayPanelHints, GnomeAndUbuntuHaveAnAlwaysDarkPanel) {
    // Case matters: "gnome" is refused while "ubuntu:GNOME" counts.
    const std::pair<const char*, bool> cases[] = {
        {"GNOME", true},
        {"ubuntu:GNOME", true},
        {"GNOME-Classic:GNOME", true},
        {"KDE", false},
        {"XFCE", false},
        {"LXQt", false},
        {"sway", false},
        {"", false},
        {"gnome", false},
    };
    for (const auto& [desktop, dark] : cases)
        EXPECT_EQ(hasAlwaysDarkPanel(desktop), dark) << desktop;
}

TEST(TrayPanelHints, TheTrayForegroundIsTheFirstOfItsColours) {
    const std::vector<uint32_t> full{65535, 65535, 65535, 65535, 0,     0,
                                     65535, 32768, 0,     0,     65535, 0};
    EXPECT_EQ(trayForeground(full), QColor(255, 255, 255));
    EXPECT_EQ(trayForeground({0, 0, 0}), QColor(0, 0, 0));
    // Channels are 16 bits wide and come out as 8: 0x3333 is 0x33 times 257, so it gives exactly
    // 0x33.
    EXPECT_EQ(trayForeground({0x3333, 0x6666, 0x9999}), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(trayForeground({65535, 65535}), std::nullopt) << "too short";
    EXPECT_EQ(trayForeground({}), std::nullopt);
    EXPECT_EQ(trayForeground({65536, 0, 0}), std::nullopt) << "out of range";
}

}  // namespace
}  // namespace yipp
