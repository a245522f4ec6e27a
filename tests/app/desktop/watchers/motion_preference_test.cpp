/*
 * Covers the part of the motion preference that needs no bus: how two optional settings combine
 * into one answer, and how the text of kdeglobals and the output of gsettings become those
 * settings.
 */
#include "app/desktop/watchers/motion_preference.hpp"

#include <gtest/gtest.h>

#include <string>

namespace yipp {
namespace {

// Either desktop is enough: {true, 0.0} is reduced through KDE and {false, 2.0} through GNOME. A
// small factor such as 0.25 still animates, and a setting without a value never reduces.
TEST(MotionSettings, ReducedWhenGnomeTurnsAnimationsOffOrKdeMakesThemInstant) {
    const struct {
        MotionSettings settings;
        bool reduced;
    } cases[] = {
        {{}, false},
        {{true, std::nullopt}, false},
        {{false, std::nullopt}, true},
        {{std::nullopt, 1.0}, false},
        {{std::nullopt, 0.25}, false},
        {{std::nullopt, 0.0}, true},
        {{true, 0.0}, true},
        {{false, 2.0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.settings.gnomeEnableAnimations.value_or(-1) << " "
                                          << c.settings.kdeAnimationDurationFactor.value_or(-1));
        EXPECT_EQ(c.settings.reduced(), c.reduced);
    }
}

TEST(MotionSettings, ReadsKdeglobalsAndGsettingsAnswers) {
    // The key counts only within [KDE], wherever it stands among that group's keys. Text that is
    // no number must give no value rather than 0, since 0 would mean reduced motion.
    const struct {
        std::string kdeglobals;
        std::optional<double> factor;
    } files[] = {
        {"[General]\nColorScheme=Breeze\n\n[KDE]\nAnimationDurationFactor=0\n", 0.0},
        {"[KDE]\nSingleClick=false\nAnimationDurationFactor=0.5\n", 0.5},
        {"[KDE]\nSingleClick=false\n", std::nullopt},
        {"[General]\nAnimationDurationFactor=0\n", std::nullopt},  // another group's key
        {"[KDE]\nAnimationDurationFactor=fast\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.kdeglobals);
        EXPECT_EQ(kdeAnimationDurationFactor(file.kdeglobals), file.factor);
    }
    // The answers come with their line break. Anything other than true or false, such as an error
    // message, gives no value rather than false, which would turn animations off.
    EXPECT_EQ(gsettingsBoolean("false\n"), false);
    EXPECT_EQ(gsettingsBoolean("true\n"), true);
    EXPECT_EQ(gsettingsBoolean("No such schema “org.gnome.desktop.interface”\n"), std::nullopt);
}

}  // namespace
}  // namespace yipp
