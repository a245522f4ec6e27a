// The dog's headline and second line, driven through the coordinator's published state.
#include <gtest/gtest.h>

#include "app/popover/popover_texts.hpp"
#include "app/shell/status_menu.hpp"
#include "app/text/lines.hpp"
#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::diskApp;
using testing::PopoverRig;

// Turns an hour's seed back into a clock time, counted in seconds.
constexpr double hourInSeconds = 3600;

// The base machine already strains its CPU, so this one has both strains at once. The tests rely
// on that to show the memory line winning over the CPU line.
MachineState memoryStrained() {
    MachineState machine = testing::strainedMachine();
    machine.memoryPressure = MemoryPressure::critical;
    return machine;
}

MachineState calm() {
    return MachineState::calm(2, testing::eightGiB);
}

// Each test gets a fresh rig. Scenes are set on popover.rig, the view exists only after open(),
// and a change in the coordinator reaches its texts through settle() or advance().
class PopoverHeadline : public ::testing::Test {
protected:
    PopoverRig popover;

    // The line a table gives for the seed of the current hour, filled with nothing.
    std::string hourLine(Lines::Table table) const {
        // The seed comes from the rig's clock at the moment of the call, so call this before the
        // clock moves on from the drawing it is compared with.
        return Lines::fill(Lines::pick(table, Lines::hourSeed(popover.rig.clock.now())),
                           std::nullopt);
    }
};

TEST_F(PopoverHeadline, EachMoodSpeaksFromItsTableAboutTheBreach) {
    popover.start({app("hog", 150)});
    popover.open();
    EXPECT_EQ(popover.rig.coordinator->mood(), DogMood::sniffing);
    EXPECT_EQ(popover.headline(), "Hmm. hog smells like trouble.")
        << "sniffing line 1 for breach 1";
    EXPECT_EQ(popover.secondLine(), "Your computer is working hard.");
    EXPECT_TRUE(popover.view->secondLineIsStrain());

    // The first tick ran inside start(), so five seconds of breach have passed by now, the 5s that
    // the growl quotes. Ten more bring the breach to 15 seconds and the bark.
    popover.advance(5);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::growling);
    EXPECT_EQ(popover.headline(), "Grrr. hog: 150% for 5s.");

    popover.advance(10);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::barking);
    EXPECT_EQ(popover.headline(), "YIPP! hog won't stop zooming around!");

    // The dismissal is reported to the coordinator only; the view object stays, so its new line
    // can still be read. The sulk needs no time to pass, just the redraw that settle() runs.
    popover.rig.coordinator->popoverDismissedByUser();
    popover.settle();
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::sulking);
    EXPECT_EQ(popover.headline(), "Okay. hog is fine, apparently. \U0001F644");
}

TEST_F(PopoverHeadline, AProudDogAndANappingDogSpeakByTheHour) {
    popover.start({app("hog", 150)});
    popover.open();
    popover.advance(15);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::barking);

    popover.rig.show({app("hog", 1)}, calm());
    // The moment of recovery is not fixed here: the loop allows up to 30 steps of 5 seconds, 150
    // in all, and stops at the first proud mood so as not to advance past it.
    for (int tick = 0; tick < 30 && popover.rig.coordinator->mood() != DogMood::proud; ++tick)
        popover.advance(5);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::proud);
    EXPECT_EQ(popover.headline(), hourLine(Lines::proud));

    popover.advance(15);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::napping);
    EXPECT_EQ(popover.headline(), hourLine(Lines::napping));
    EXPECT_EQ(popover.secondLine(), "") << "no strain and nothing to talk about";
}

TEST_F(PopoverHeadline, MemoryBreachesGrowlAboutTheAmount) {
    // 5 GB is over half of 8 GiB.
    popover.start({app("fat", 0, 5'000'000'000ULL)}, memoryStrained());
    popover.open();
    popover.advance(5);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::growling);
    // Amounts of memory are shown in units of 1024: 5,000,000,000 / 1,073,741,824 = 4.66.
    EXPECT_EQ(popover.headline(), "fat is eyeing the kibble bag. (4.66 GB)");
    EXPECT_EQ(popover.secondLine(), "Your computer is short on memory.");
}

TEST_F(PopoverHeadline, DiskBreachesGrowlAndBarkAboutTheRateAndTheTooltipNamesTheHog) {
    // 180e6 bytes a second reads as 180 MB/s, so rates count in millions, unlike memory. The busy
    // app's 40 % is under the 50 % limit, which leaves digger as the only one to blame.
    popover.start({diskApp("digger", 180e6), app("busy", 40)}, testing::ioStrainedMachine());
    popover.open();
    EXPECT_EQ(popover.secondLine(), "Your computer is waiting on its disk.");
    EXPECT_TRUE(popover.view->secondLineIsStrain());
    EXPECT_EQ(PopoverTexts::subline(*popover.rig.coordinator, popover.environment()),
              "Barks at 50 MB/s after 10s");

    popover.advance(5);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::growling);
    EXPECT_EQ(popover.headline(), "digger is digging up the disk at 180 MB/s. Grrr.")
        << "disk growl line 1 for breach 1";

    popover.advance(10);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::barking);
    EXPECT_EQ(popover.headline(), "YIPP! digger is digging up the whole disk! (180 MB/s)");
    const auto subject = popover.rig.coordinator->headlineEntity();
    ASSERT_TRUE(subject);
    EXPECT_EQ(dogDescription(popover.rig.coordinator->mood(), subject->first.displayName),
              "yippYippCPU: barking at digger");
}

TEST_F(PopoverHeadline, ARunawayOnBatteryBarksAfterHalfItsWindow) {
    MachineState battery = calm();
    battery.onBattery = true;
    popover.rig.show({appWithMembers("spinner", {95, 5})}, battery);
    popover.rig.start();
    popover.open();
    EXPECT_EQ(popover.secondLine(), "Barks after 5m stuck on one core");
    EXPECT_FALSE(popover.view->secondLineIsStrain());

    // The window on battery is 5 minutes, and the growl comes by half of it: 300 / 2 = 150
    // seconds. The bark would need the whole window.
    popover.advance(150);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::growling);
    EXPECT_EQ(popover.headline(), "One of spinner's helpers won't stop spinning.");

    popover.rig.show({appWithMembers("spinner", {95, 5})}, calm());
    popover.advance(5);
    EXPECT_EQ(popover.secondLine(), "Barks after 10m stuck on one core")
        << "on mains the whole window";
}

TEST(PopoverHeadlineRunaway, SpeaksOfHelpersOnlyWhereThereAreSome) {
    struct Case {
        std::vector<double> memberCPU;
        std::string expected;
    };
    const Case cases[] = {
        {{95, 5}, "One of spinner's helpers won't stop spinning."},
        {{95}, "spinner won't stop spinning."},
    };
    // A new rig for each case starts the spin from zero. On mains the window is 10 minutes, so the
    // 300 seconds below are half of it and the dog growls without barking yet.
    for (const Case& c : cases) {
        PopoverRig popover;
        popover.rig.show({appWithMembers("spinner", c.memberCPU)}, calm());
        popover.rig.coordinator->start();
        popover.open();
        popover.advance(300);
        ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::growling);
        EXPECT_EQ(popover.headline(), c.expected) << c.memberCPU.size() << " processes";
    }
}

TEST_F(PopoverHeadline, AStrainBreachSublineGivesItsLimit) {
    // Under memory strain the strain line takes the second line; the subline is still there.
    popover.start({app("fat", 0, 5'000'000'000ULL)}, memoryStrained());
    // Only the tick inside start() has run and no view is open: the text needs just the
    // coordinator and the environment. Half of 8 GiB is 4,294,967,296 bytes, shown as 4 GB.
    EXPECT_EQ(PopoverTexts::subline(*popover.rig.coordinator, popover.environment()),
              "Barks at 4 GB after 10s");
}

TEST_F(PopoverHeadline, TheCatIsAlwaysNews) {
    popover.start({appWithMembers("prrtPrrtCPU", {95, 5})}, calm());
    popover.open();
    popover.advance(300);
    ASSERT_EQ(popover.rig.coordinator->mood(), DogMood::growling);
    // With the same {95, 5} load spinner gets the line about its helpers, so once the reason is
    // known to be a runaway, only the name can account for this headline.
    ASSERT_EQ(popover.rig.coordinator->headlineEntity()->second.reason, BreachReason::runaway);
    EXPECT_EQ(popover.headline(), "A CAT?! In MY computer?! YIPP!");
}

TEST_F(PopoverHeadline, WithNobodyToBlameTheDogNamesTheBiggestEaterMemoryFirst) {
    struct Case {
        const char* name;
        MachineState machine;
        std::vector<Entity> entities;
        std::string expected;
    };
    // None is over its limit: 1 GB is under half of 8 GiB, 40 % under 50 % and 20 MB/s under
    // 50 MB/s.
    const std::vector<Entity> both{app("busy", 40, 100'000'000), app("big", 1, 1'000'000'000)};
    const std::vector<Entity> three{app("busy", 40), diskApp("digger", 20e6)};
    // The disk is strained already, and a CPU busy at 0.9 adds the second strain. The CPU then
    // decides: busy is named for its 40 % although digger has the disk traffic.
    MachineState cpuAndDisk = testing::ioStrainedMachine();
    cpuAndDisk.cpuBusy = 0.9;
    const Case cases[] = {
        {"memory and CPU strain", memoryStrained(), both,
         "Everyone's eating normally. big eats the most."},
        {"CPU strain", testing::strainedMachine(), both,
         "Nobody's misbehaving. busy is just the busiest."},
        {"disk strain", testing::ioStrainedMachine(), three,
         "Nobody's misbehaving. digger just digs the most."},
        {"CPU and disk strain", cpuAndDisk, three,
         "Nobody's misbehaving. busy is just the busiest."},
        {"no entities", memoryStrained(), {}, "Nobody I can see is to blame."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopoverRig rig;
        rig.start(c.entities, c.machine);
        rig.open();
        ASSERT_TRUE(rig.rig.coordinator->activeBreaches().empty());
        EXPECT_EQ(rig.headline(), c.expected);
    }
}

TEST_F(PopoverHeadline, AlertModeAndAPauseSilenceTheNoCulpritComment) {
    popover.start({app("big", 1, 1'000'000'000)}, memoryStrained());
    popover.open();
    popover.rig.coordinator->setPopoverMode(PopoverMode::alert);
    popover.settle();
    EXPECT_EQ(popover.headline(), hourLine(Lines::napping));
    EXPECT_EQ(popover.secondLine(), "Your computer is short on memory.");

    popover.rig.coordinator->setPopoverMode(PopoverMode::list);
    popover.rig.coordinator->goOffDutyFor(1800);
    popover.settle();
    EXPECT_EQ(popover.headline(), "Off duty. Not even sniffing.");
    // settle() runs events without moving the clock, so now() is still the moment the pause began,
    // and adding its 1800 seconds gives the same end.
    const Date until = popover.rig.clock.now().adding(1800);
    EXPECT_EQ(popover.secondLine(), "Off duty until " + popover.environment().shortTime(until))
        << "the strain line does not show while paused";
    EXPECT_FALSE(popover.view->secondLineIsStrain());

    popover.rig.coordinator->goOffDutyUntilReturned();
    popover.settle();
    EXPECT_EQ(popover.secondLine(), "Off duty until you resume");
}

TEST_F(PopoverHeadline, TheTimeOfDayDecidesWhatANappingDogSays) {
    popover.start({app("calm", 1)}, calm());
    // An hour whose seed is divisible by 97, and the one before it.
    const int64_t divisible = 97 * 2291;
    struct Case {
        int hour;
        int64_t seed;
        std::string expected;
    };
    // The hour outranks the seed: 0 and 5 o'clock give the late line, 6 and 9 the morning line,
    // even where the seed is divisible. At 10 and 23 the seed decides: 222,227 = 97 × 2291 brings
    // the bottomless bowl, while 222,226 brings the usual pick from the napping table.
    const Case cases[] = {
        {5, divisible, "It's late. Even I'm asleep."},
        {6, divisible, "Morning. Nothing chewed overnight."},
        {9, divisible, "Morning. Nothing chewed overnight."},
        {10, divisible, "Dreaming of a bottomless bowl."},
        {10, divisible - 1, std::string(Lines::pick(Lines::napping, divisible - 1))},
        {0, divisible - 1, "It's late. Even I'm asleep."},
        {23, divisible, "Dreaming of a bottomless bowl."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + " o'clock, seed " + std::to_string(c.seed));
        popover.hour = c.hour;
        // Ten seconds put the time inside the hour, not on its edge: 222,227 × 3600 + 10 =
        // 800,017,210. The hour of day does not follow from this date, since the environment reads
        // it from popover.hour.
        popover.rig.clock.date = Date{static_cast<double>(c.seed) * hourInSeconds + 10};
        popover.open();
        EXPECT_EQ(popover.headline(), c.expected);
    }
}

TEST_F(PopoverHeadline, TheHeaderShowsTheDogForItsMood) {
    popover.start({app("hog", 150)});
    popover.open();
    EXPECT_EQ(popover.view->portrait().accessibleName(), "Dog is sniffing");
    EXPECT_FALSE(popover.view->portrait().isPixelArt());

    // The step that follows covers two changes at once: the new skin, and five seconds of breach
    // that turn sniffing into growling.
    popover.rig.settings->setSkinID("pixel");
    popover.advance(5);
    EXPECT_EQ(popover.view->portrait().accessibleName(), "Dog is growling");
    EXPECT_TRUE(popover.view->portrait().isPixelArt());
    const QRectF picture = popover.view->portrait().pictureRect();
    EXPECT_LE(picture.width(), 64);
    EXPECT_LE(picture.height(), 48);
}

}  // namespace
}  // namespace yipp
