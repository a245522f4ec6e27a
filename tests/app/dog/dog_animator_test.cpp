/*
 * Moves a clock by hand to check when the animator hands out a frame, which frame it is, and when
 * it holds a timer. The fixture's clock runs the timers, the callback appends each frame it gets
 * to shown, and frameNumber turns a recorded picture back into an index. A new animator has
 * already sent a napping frame, so tests clear shown where they want to count only what the next
 * step sends. The usual order is build, change mood or motion, advance, then read shown and
 * pendingCount.
 */
#include "app/dog/dog_animator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dog/skin_registry.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

// Manual timers that also remember the tolerance each task was scheduled with.
class TolerantClock : public testing::ManualClock {
public:
    std::vector<double> tolerances;

    // Notes the tolerance and passes the call on unchanged, so timing stays that of ManualClock.
    // An entry outlives its task, run or cancelled, until a test clears the list.
    TimerID schedule(double delay, double tolerance, std::function<void()> task) override {
        tolerances.push_back(tolerance);
        return ManualClock::schedule(delay, tolerance, std::move(task));
    }
};

class DogAnimatorTest : public ::testing::Test {
protected:
    // The animator is built straight in the caller's variable, with no copy or move. Its callback
    // captures the fixture, so an animator must not outlive the test body that holds it.
    DogAnimator makeAnimator(const std::string& skinID) {
        return DogAnimator(
            clock, [this](const SkinImage& frame) { shown.push_back(frame); }, skins.skin(skinID));
    }

    // The frame of `mood` that `image` is, by identity with the skin's cached pictures.
    int frameNumber(const std::string& skinID, DogMood mood, const SkinImage& image) {
        // Copies of a picture share its cache key, while one drawn separately has another key even
        // if its pixels are equal. The image must therefore stem from the fixture's own registry;
        // one from a second registry would give -1.
        const std::vector<SkinImage>& frames = skins.skin(skinID)->frames(mood);
        for (std::size_t k = 0; k < frames.size(); ++k) {
            if (frames[k].pixels.cacheKey() == image.pixels.cacheKey()) return static_cast<int>(k);
        }
        // No expected index is negative, so a foreign picture or one of another mood fails the
        // comparison.
        return -1;
    }

    TolerantClock clock;
    SkinRegistry skins;
    std::vector<SkinImage> shown;
};

TEST_F(DogAnimatorTest, EveryMoodOfEverySkinAnimatesOnlyWithSeveralFrames) {
    for (const std::string skinID : {"symbol", "pixel"}) {
        for (DogMood mood : allDogMoods) {
            SCOPED_TRACE(skinID + " " + std::string(toString(mood)));
            DogAnimator animator = makeAnimator(skinID);
            animator.update(mood, skins.skin(skinID));
            // Cleared after update, so the pictures of the start and of the mood change are not
            // counted. The first timer is scheduled by then too, so the tolerances checked below
            // are those of timers set while the clock advances.
            shown.clear();
            clock.tolerances.clear();
            const std::size_t frameCount = skins.skin(skinID)->frames(mood).size();
            const double duration = skins.skin(skinID)->frameDuration(mood);

            // Four frame times and a little more, so rounding cannot lose the fourth. At 0.25 s a
            // frame, 1.01 s covers the steps at 0.25, 0.5, 0.75 and 1.0.
            clock.advance(duration * 4 + 0.01);
            if (frameCount < 2) {
                EXPECT_FALSE(animator.isAnimating());
                EXPECT_EQ(clock.pendingCount(), 0u) << "no timer at all";
                EXPECT_TRUE(shown.empty());
                continue;
            }
            EXPECT_TRUE(animator.isAnimating());
            ASSERT_EQ(shown.size(), 4u) << "one frame per " << duration << " s";
            // Frame 0 was showing before the clear, hence k + 1: with two frames the four pictures
            // are 1, 0, 1, 0.
            for (std::size_t k = 0; k < shown.size(); ++k)
                EXPECT_EQ(frameNumber(skinID, mood, shown[k]),
                          static_cast<int>((k + 1) % frameCount));
            for (double tolerance : clock.tolerances) EXPECT_DOUBLE_EQ(tolerance, duration / 10);
        }
    }
}

TEST_F(DogAnimatorTest, ShowsTheFirstNappingFrameAtOnceAndStepsOnTheFrameTime) {
    DogAnimator animator = makeAnimator("pixel");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(frameNumber("pixel", DogMood::napping, shown[0]), 0);
    EXPECT_EQ(animator.mood(), DogMood::napping);

    clock.advance(1.19);
    EXPECT_EQ(shown.size(), 1u) << "napping frames last 1.2 s";
    clock.advance(0.01);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(frameNumber("pixel", DogMood::napping, shown[1]), 1);
    EXPECT_EQ(animator.frameIndex(), 1u);
}

TEST_F(DogAnimatorTest, SameMoodAndSkinIDKeepsThePhase) {
    DogAnimator animator = makeAnimator("pixel");
    // Frame 1 came at 1.2 s and frame 2 is due at 2.4 s, so at 1.8 s the phase is half used. The
    // 0.61 s below reach 2.41 s, whereas a timer restarted by update would not fire before 3.0 s.
    clock.advance(1.2 + 0.6);  // frame 1, half way to frame 2
    SkinRegistry otherRegistry;
    animator.update(DogMood::napping, otherRegistry.skin("pixel"));  // another object, same id
    animator.update(DogMood::napping, skins.skin("pixel"));
    EXPECT_EQ(animator.frameIndex(), 1u);
    EXPECT_EQ(shown.size(), 2u) << "nothing redrawn";
    clock.advance(0.61);
    EXPECT_EQ(animator.frameIndex(), 2u) << "the old rhythm goes on";
    EXPECT_EQ(clock.pendingCount(), 1u) << "still a single timer";
}

TEST_F(DogAnimatorTest, AChangeOfMoodOrSkinRestartsFromTheFirstFrame) {
    DogAnimator animator = makeAnimator("symbol");
    clock.advance(1.2);
    ASSERT_EQ(animator.frameIndex(), 1u);

    animator.update(DogMood::barking, skins.skin("symbol"));
    EXPECT_EQ(animator.frameIndex(), 0u);
    EXPECT_EQ(frameNumber("symbol", DogMood::barking, shown.back()), 0);
    EXPECT_EQ(clock.pendingCount(), 1u) << "the napping timer is gone";
    clock.advance(0.25);
    EXPECT_EQ(frameNumber("symbol", DogMood::barking, shown.back()), 1);

    // Only the skin differs here, and that alone restarts the frames, although the mood stays
    // barking.
    animator.update(DogMood::barking, skins.skin("pixel"));
    EXPECT_EQ(animator.frameIndex(), 0u);
    EXPECT_EQ(frameNumber("pixel", DogMood::barking, shown.back()), 0);

    animator.update(DogMood::growling, skins.skin("pixel"));
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(clock.pendingCount(), 0u) << "barking to growling stops the timer";
    EXPECT_EQ(frameNumber("pixel", DogMood::growling, shown.back()), 0);
}

// A tray host pays for every frame: the napping dog animates for a few seconds after it falls
// asleep, then holds its first frame and breathes one round a minute; alert moods go on.
TEST_F(DogAnimatorTest, ANappingDogRestsAndBreathesNowAndThenWhileOtherMoodsAnimate) {
    for (const std::string skinID : {"symbol", "pixel"}) {
        SCOPED_TRACE(skinID);
        const std::size_t frameCount = skins.skin(skinID)->frames(DogMood::napping).size();
        ASSERT_GE(frameCount, 2u);
        DogAnimator animator = makeAnimator(skinID);
        // The rest may begin anywhere in the last round of this step. The next wait is therefore
        // one round shorter than the interval, so it ends before a breath is due, and the wait
        // after it adds that round and a tenth of the interval as slack.
        clock.advance(DogAnimator::napAwakeSeconds + 1.2 * double(frameCount));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(frameNumber(skinID, DogMood::napping, shown.back()), 0) << "rests on frame 0";
        shown.clear();

        clock.advance(DogAnimator::napBreathInterval - 1.2 * double(frameCount));
        EXPECT_TRUE(shown.empty()) << "still between breaths";
        clock.advance(1.2 * double(frameCount) + DogAnimator::napBreathInterval * 0.1);
        EXPECT_EQ(shown.size(), frameCount) << "one round of frames";
        EXPECT_EQ(frameNumber(skinID, DogMood::napping, shown.back()), 0);
        shown.clear();
        // The lower bound of 8 rounds leaves room for a cycle that lasts longer than the interval,
        // since a round of frames takes time itself.
        clock.advance(DogAnimator::napBreathInterval * 10);
        EXPECT_LE(shown.size(), 10 * frameCount) << "a breath an interval at most";
        EXPECT_GE(shown.size(), 8 * frameCount);

        shown.clear();
        animator.update(DogMood::barking, skins.skin(skinID));
        // At 0.25 s a frame, 120 s hold 480 frames; the bound of 400 leaves slack but would still
        // catch a barking dog that went to rest.
        clock.advance(120);
        EXPECT_GE(shown.size(), 400u) << "barking keeps its pace (a frame each 0.25 s)";

        animator.update(DogMood::napping, skins.skin(skinID));
        shown.clear();
        clock.advance(1.2);
        EXPECT_EQ(shown.size(), 1u) << "awake again after the change";
    }
}

TEST_F(DogAnimatorTest, ReducedMotionHoldsTheFirstFrameOfEveryMoodAndSendsOnlyChanges) {
    for (const std::string skinID : {"symbol", "pixel"}) {
        SCOPED_TRACE(skinID);
        DogAnimator animator = makeAnimator(skinID);
        clock.advance(1.2);  // napping, on its second frame
        shown.clear();
        animator.setReducedMotion(true);
        ASSERT_EQ(shown.size(), 1u) << "back to the first frame";
        EXPECT_EQ(frameNumber(skinID, DogMood::napping, shown[0]), 0);
        EXPECT_EQ(clock.pendingCount(), 0u);

        // The order matters: each mood differs from the one before, starting from napping, so each
        // update has a new picture to send. With napping first, nothing would change and shown
        // would stay empty.
        for (DogMood mood : {DogMood::barking, DogMood::proud, DogMood::napping}) {
            SCOPED_TRACE(toString(mood));
            shown.clear();
            animator.update(mood, skins.skin(skinID));
            clock.advance(10);
            ASSERT_EQ(shown.size(), 1u) << "one picture per mood change, none per frame time";
            EXPECT_EQ(frameNumber(skinID, mood, shown[0]), 0);
            EXPECT_FALSE(animator.isAnimating());
        }

        shown.clear();
        animator.setReducedMotion(true);
        animator.setReducedMotion(false);
        EXPECT_TRUE(shown.empty()) << "the picture showing is the first frame already";
        EXPECT_TRUE(animator.isAnimating());
        clock.advance(1.2);
        EXPECT_EQ(shown.size(), 1u) << "animates again";
    }
}

TEST_F(DogAnimatorTest, APictureEqualToTheOneShowingIsNotSentAgain) {
    // A skin whose napping frames are one picture twice, as a still pose would be drawn.
    struct StillSkin : Skin {
        std::shared_ptr<Skin> inner;
        std::vector<SkinImage> still;
        // The body reads inner because skin has already been moved from. Both entries copy the
        // same frame and so compare equal. The frame time is not overridden, and the test counts
        // on the base class giving 1.2 s for napping.
        explicit StillSkin(std::shared_ptr<Skin> skin) : inner(std::move(skin)) {
            still = {inner->frames(DogMood::napping)[0], inner->frames(DogMood::napping)[0]};
        }
        std::string_view id() const override { return "still"; }
        std::string_view displayName() const override { return "Still"; }
        const std::vector<SkinImage>& frames(DogMood mood) override {
            return mood == DogMood::napping ? still : inner->frames(mood);
        }
        const SkinImage& portrait(DogMood mood) override { return inner->portrait(mood); }
        const SkinImage& iconArt() override { return inner->iconArt(); }
        bool isPixelArt() const override { return inner->isPixelArt(); }
        std::string_view barkSoundName() const override { return inner->barkSoundName(); }
        std::vector<std::string> extraBarkLines() const override { return {}; }
    };
    DogAnimator animator(
        clock, [this](const SkinImage& frame) { shown.push_back(frame); },
        std::make_shared<StillSkin>(skins.skin("pixel")));
    clock.advance(1.2 * 5 + 0.01);
    // The index counts on past the two frames instead of wrapping, so five steps give 5. The steps
    // still happen; only the sending is skipped.
    EXPECT_EQ(animator.frameIndex(), 5u);
    EXPECT_EQ(shown.size(), 1u);
}

// A task left on the clock would call into a destroyed animator, so the end of the inner scope
// must cancel it. The one picture in shown is that of the start.
TEST_F(DogAnimatorTest, TheTimerDiesWithTheAnimator) {
    {
        DogAnimator animator = makeAnimator("symbol");
        EXPECT_EQ(clock.pendingCount(), 1u);
    }
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(5);
    EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace yipp
