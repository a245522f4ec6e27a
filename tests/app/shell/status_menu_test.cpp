/*
 * Checks that fillStatusMenu builds rows that call the callbacks in StatusMenuActions, and that
 * dogDescription words the dog's state. The tests find rows by position with separators counted,
 * so adding or moving a row shifts the indexes used here. The callbacks capture local counters by
 * reference, and trigger() takes the place of a click.
 */
#include "app/shell/status_menu.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions()) {
        result.push_back(action->isSeparator() ? "---" : action->text().toStdString());
    }
    return result;
}

TEST(StatusMenu, UnpausedOffersThePauseSubmenu) {
    QMenu menu;
    std::vector<double> pauses;
    int histories = 0;
    StatusMenuActions actions;
    actions.goOffDutyFor = [&](double seconds) { pauses.push_back(seconds); };
    actions.showHistory = [&] { ++histories; };
    int opened = 0;
    actions.openPanel = [&] { ++opened; };
    fillStatusMenu(menu, false, false, actions);
    menu.actions().at(0)->trigger();
    // Counting from 0 with separators, Open is row 0, Pause watching row 2, Mute bark row 4 and
    // History… row 6.
    menu.actions().at(6)->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(histories, 1);
    EXPECT_EQ(titles(menu),
              (std::vector<std::string>{"Open yippYippCPU", "---", "Pause watching", "---",
                                        "Mute bark", "Settings…", "History…", "---",
                                        "About yippYippCPU", "Quit yippYippCPU"}));
    QMenu* submenu = menu.actions().at(2)->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(titles(*submenu),
              (std::vector<std::string>{"For 30 minutes", "For 1 hour", "Until I resume"}));
    // The callback is handed seconds: 30 minutes arrives as 1800 and 1 hour as 3600, in the order
    // triggered.
    submenu->actions().at(0)->trigger();
    submenu->actions().at(1)->trigger();
    EXPECT_EQ(pauses, (std::vector<double>{1800, 3600}));
}

TEST(StatusMenu, PausedOffersResumeAndTheMuteMarkFollowsTheSetting) {
    QMenu menu;
    int resumed = 0;
    int toggled = 0;
    StatusMenuActions actions;
    actions.returnToDuty = [&] { ++resumed; };
    actions.toggleMute = [&] { ++toggled; };
    fillStatusMenu(menu, true, true, actions);
    EXPECT_EQ(titles(menu).at(2), "Resume watching");
    // While paused, row 2 is a plain action without a submenu, so triggering it calls returnToDuty
    // directly.
    EXPECT_EQ(menu.actions().at(2)->menu(), nullptr);
    menu.actions().at(2)->trigger();
    QAction* mute = menu.actions().at(4);
    // The mark is read before trigger(), because triggering a checkable action flips it.
    EXPECT_TRUE(mute->isCheckable() && mute->isChecked());
    mute->trigger();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(toggled, 1);

    fillStatusMenu(menu, false, false, actions);  // refilled: no stale items
    EXPECT_FALSE(menu.actions().at(4)->isChecked());
    EXPECT_EQ(menu.actions().size(), 10);
}

// The name appears only when the dog barks: growling with "Firefox" leaves it out, and barking
// without a name drops the " at" too.
TEST(StatusMenu, Descriptions) {
    EXPECT_EQ(dogDescription(DogMood::napping, std::nullopt), "yippYippCPU: napping");
    EXPECT_EQ(dogDescription(DogMood::barking, "Firefox"), "yippYippCPU: barking at Firefox");
    EXPECT_EQ(dogDescription(DogMood::barking, std::nullopt), "yippYippCPU: barking");
    EXPECT_EQ(dogDescription(DogMood::growling, "Firefox"), "yippYippCPU: growling");
}

TEST(StatusMenu, WhilePausedTheDogIsOffDutyNotNapping) {
    const std::string offDuty = "yippYippCPU: off duty, watching paused";
    // Being paused outranks both mood and name, so even barking with "Firefox" gives the off-duty
    // text.
    for (DogMood mood : allDogMoods) {
        EXPECT_EQ(dogDescription(mood, std::nullopt, true), offDuty) << toString(mood);
        EXPECT_EQ(dogDescription(mood, "Firefox", true), offDuty) << toString(mood);
    }
}

}  // namespace
}  // namespace yipp
