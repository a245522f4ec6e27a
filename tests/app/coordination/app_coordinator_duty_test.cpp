/*
 * Checks how the coordinator's mood, popover mode and stored pause follow the user's commands.
 * Each test begins with a started rig that shows one heavy and one lighter app, moves the rig's
 * clock where time must pass, and then reads the coordinator and the settings.
 */
#include <gtest/gtest.h>

#include "tests/app/coordination/coordinator_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::CoordinatorRig;

// The watch loop's own commands: the dog goes off duty and back, and the alert is dismissed.
class CoordinatorDuty : public ::testing::Test {
protected:
    CoordinatorRig rig;

    // The limits and apps are in place before start, because start already takes a first sample.
    void SetUp() override {
        rig.settings->setLimitsSetting(testing::quickLimits());
        rig.show({appWithMembers("hog", {150, 20}, 6'000'000'000ULL), app("other", 60)});
        rig.start();
    }
};

TEST_F(CoordinatorDuty, DismissingTheAlertSulksAndListModeIgnoresIt) {
    rig.coordinator->popoverDismissedByUser();
    EXPECT_EQ(rig.coordinator->mood(), DogMood::sniffing) << "nothing happens in list mode";

    rig.clock.advance(15);
    ASSERT_EQ(rig.coordinator->popoverMode(), PopoverMode::alert);
    // Recording begins only once the alert is up, so the exact comparison below proves that the
    // dismissal causes a single mood change.
    std::vector<DogMood> moods;
    QObject::connect(rig.coordinator, &AppCoordinator::moodChanged,
                     [&] { moods.push_back(rig.coordinator->mood()); });
    rig.coordinator->popoverDismissedByUser();
    EXPECT_EQ(rig.coordinator->popoverMode(), PopoverMode::list);
    EXPECT_TRUE(rig.coordinator->alertingKeys().empty());
    EXPECT_EQ(moods, (std::vector<DogMood>{DogMood::sulking}));
}

// A pause is stored as its end: 1800 seconds from now, or the distant future when it is
// open-ended. Returning clears it. The clock stands still after the first command, so napping has
// to show without another tick.
TEST_F(CoordinatorDuty, GoingOffDutyAndBackPublishesAtOnce) {
    rig.clock.advance(5);
    ASSERT_NE(rig.coordinator->mood(), DogMood::napping);
    rig.coordinator->goOffDutyFor(1800);
    EXPECT_EQ(rig.coordinator->mood(), DogMood::napping);
    EXPECT_EQ(rig.settings->pausedUntil(), rig.clock.now().adding(1800));
    rig.coordinator->goOffDutyUntilReturned();
    EXPECT_EQ(rig.settings->pausedUntil(), Date::distantFuture());
    rig.coordinator->returnToDuty();
    EXPECT_FALSE(rig.settings->pausedUntil());
}

}  // namespace
}  // namespace yipp
