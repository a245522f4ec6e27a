/*
 * Drives AltKeyMonitor with a manual clock and a plain variable in place of the keyboard, checking
 * that it reads the key only between start and stop and signals only changes.
 */
#include "app/desktop/alt_key_monitor.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

TEST(AltKeyMonitor, PollsOnlyWhileStartedAndNotifiesOnChange) {
    testing::ManualClock clock;
    bool alt = true;
    AltKeyMonitor monitor(clock, [&] { return alt; });
    std::vector<bool> changes;
    QObject::connect(&monitor, &AltKeyMonitor::altDownChanged,
                     [&](bool down) { changes.push_back(down); });

    clock.advance(1.0);
    EXPECT_FALSE(monitor.isAltDown()) << "not started: no polling";

    monitor.start();
    monitor.start();  // a second start keeps the one timer
    EXPECT_FALSE(monitor.isAltDown()) << "no reading at start";
    clock.advance(0.1);
    EXPECT_TRUE(monitor.isAltDown());
    // Half a second more with the key held adds nothing to changes.
    clock.advance(0.5);
    alt = false;
    clock.advance(0.1);
    EXPECT_FALSE(monitor.isAltDown());
    alt = true;
    clock.advance(0.1);
    // The key was last read as down, so stopping itself sends the final false.
    monitor.stop();
    EXPECT_FALSE(monitor.isAltDown()) << "stopping releases the key";
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace yipp
