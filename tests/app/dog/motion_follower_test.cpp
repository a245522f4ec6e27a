/*
 * Links an animator to a fake motion preference and counts the pictures it sends, to show that the
 * setting is taken over at once, followed on change, and dropped with the context object.
 */
#include "app/dog/motion_follower.hpp"

#include <gtest/gtest.h>

#include "app/dog/skin_registry.hpp"
#include "tests/fakes/fake_motion_preference.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

TEST(MotionFollower, TheDogHoldsStillWhileTheDesktopAsksForLessMotion) {
    testing::ManualClock clock;
    SkinRegistry skins;
    int pictures = 0;
    DogAnimator animator(
        clock, [&](const SkinImage&) { ++pictures; }, skins.skin("symbol"));
    testing::FakeMotionPreference motion;
    motion.reduced = true;
    {
        // Its lifetime bounds the link, so the change made after this scope must not reach the
        // animator.
        QObject context;
        followMotionPreference(animator, motion, context);
        EXPECT_TRUE(animator.reducedMotion()) << "taken over at once";
        // Ten napping frame times pass, yet only the picture from construction has been sent.
        clock.advance(12);
        EXPECT_EQ(pictures, 1) << "napping, held on its first frame";

        motion.set(false);
        clock.advance(1.2);
        EXPECT_EQ(pictures, 2) << "animating again";
        motion.set(true);
        EXPECT_TRUE(animator.reducedMotion());
    }
    motion.set(false);
    EXPECT_TRUE(animator.reducedMotion()) << "the context is gone: nothing follows";
}

}  // namespace
}  // namespace yipp
