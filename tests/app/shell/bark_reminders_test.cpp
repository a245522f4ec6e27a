#include "app/shell/bark_reminders.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

struct ReminderRig {
    testing::ManualClock clock;
    bool barking = true;
    bool muted = false;
    std::vector<double> barks;  // uptimes of the sounds that played
    std::vector<double> asked;  // uptimes of reminders that found the dog still barking
    double start = clock.uptimeNow;
    BarkReminders reminders{clock, [this] { return barking; },
                            [this] {
                                asked.push_back(clock.uptimeNow - start);
                                if (!muted) barks.push_back(clock.uptimeNow - start);
                            }};

    // An alert: the immediate bark is the shell's, the reminders follow.
    void alert() {
        if (!muted) barks.push_back(clock.uptimeNow - start);
        reminders.restart();
    }
};

TEST(BarkReminders, BarksAtZeroTenThirtyAndNinetyThenStops) {
    ReminderRig rig;
    rig.alert();
    rig.clock.advance(200);
    EXPECT_EQ(rig.barks, (std::vector<double>{0, 10, 30, 90}));
    EXPECT_FALSE(rig.reminders.isRunning());
}

TEST(BarkReminders, SulkingAtFifteenCancelsTheRest) {
    ReminderRig rig;
    rig.alert();
    rig.clock.advance(15);
    rig.barking = false;
    rig.reminders.cancel();  // the shell cancels on a mood change away from barking
    rig.clock.advance(200);
    EXPECT_EQ(rig.barks, (std::vector<double>{0, 10}));
}

TEST(BarkReminders, ASecondAlertRestartsTheSchedule) {
    ReminderRig rig;
    rig.alert();
    rig.clock.advance(20);
    rig.alert();
    rig.clock.advance(200);
    EXPECT_EQ(rig.barks, (std::vector<double>{0, 10, 20, 30, 50, 110}));
}

TEST(BarkReminders, MutedRemindersStaySilentButStillStop) {
    ReminderRig rig;
    rig.muted = true;
    rig.alert();
    rig.clock.advance(40);
    rig.barking = false;
    rig.clock.advance(200);
    EXPECT_TRUE(rig.barks.empty());
    EXPECT_EQ(rig.asked, (std::vector<double>{10, 30})) << "the 90 s reminder found the dog quiet";
    EXPECT_FALSE(rig.reminders.isRunning());
}

}  // namespace
}  // namespace yipp
