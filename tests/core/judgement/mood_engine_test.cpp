/*
 * Walks MoodEngine through timed evaluations and checks the alerts it returns and the mood it
 * shows. Each evaluate() call gets the current breaches, a mute test, a paused flag and the time.
 * Between calls the engine keeps open alerts, alerted ids, ignores and the end of the proud spell.
 * Alerts are remembered by breach id, mutes go by entity and ignores by key, and that difference
 * decides which breaches may alert again.
 */
#include "core/judgement/mood_engine.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

const EntityKey safari = EntityKey::app("com.apple.Safari");
const EntityKey mail = EntityKey::app("com.apple.mail");
const BreachKey safariCPU{safari, Resource::cpu};
const BreachKey mailMemory{mail, Resource::memory};

Breach breach(int64_t id, const BreachKey& key, double progress, bool isOver = true) {
    Breach made;
    made.id = id;
    made.key = key;
    made.progress = progress;
    made.isOver = isOver;
    return made;
}

std::vector<int64_t> ids(const std::vector<Breach>& breaches) {
    std::vector<int64_t> found;
    for (const Breach& b : breaches) found.push_back(b.id);
    return found;
}

class MoodEngineTest : public ::testing::Test {
protected:
    MoodEngine engine;
    std::unordered_set<EntityKey> muted;

    std::vector<Breach> evaluate(const std::vector<Breach>& breaches, double now,
                                 bool paused = false) {
        return engine.evaluate(
            breaches, [&](const EntityKey& key) { return muted.contains(key); }, paused, now);
    }
};

TEST_F(MoodEngineTest, FullStoryFromSniffingToNapping) {
    struct Step {
        double now;
        std::vector<Breach> breaches;
        bool dismissBefore;
        std::vector<int64_t> newAlerts;
        DogMood mood;
    };
    // Progress raises the mood from sniffing to growling, and a complete breach alerts once: the
    // step at 15 returns no new alert. Dismissing turns barking into sulking while the breach
    // lasts. Its end at 25 starts ten proud seconds, so 34.9 is still proud and 35 is not.
    const Step story[] = {
        {0, {breach(1, safariCPU, 0.2)}, false, {}, DogMood::sniffing},
        {5, {breach(1, safariCPU, 0.6)}, false, {}, DogMood::growling},
        {10, {breach(1, safariCPU, 1.0)}, false, {1}, DogMood::barking},
        {15, {breach(1, safariCPU, 1.0)}, false, {}, DogMood::barking},
        {20, {breach(1, safariCPU, 1.0)}, true, {}, DogMood::sulking},
        {25, {}, false, {}, DogMood::proud},
        {34.9, {}, false, {}, DogMood::proud},
        {35, {}, false, {}, DogMood::napping},
    };
    for (const Step& step : story) {
        SCOPED_TRACE(step.now);
        if (step.dismissBefore) {
            engine.alertDismissed();
            EXPECT_EQ(engine.mood(), DogMood::sulking) << "at once, before the next evaluation";
            EXPECT_TRUE(engine.openAlertIDs().empty());
        }
        EXPECT_EQ(ids(evaluate(step.breaches, step.now)), step.newAlerts);
        EXPECT_EQ(engine.mood(), step.mood);
    }
    EXPECT_EQ(engine.proudUntil(), std::nullopt);
}

TEST_F(MoodEngineTest, TwoCompleteBreachesAlertTogetherInIDOrder) {
    const std::vector<Breach> alerts =
        evaluate({breach(3, safariCPU, 1.0), breach(4, mailMemory, 1.0)}, 0);
    EXPECT_EQ(ids(alerts), (std::vector<int64_t>{3, 4}));
    EXPECT_EQ(alerts[1].key, mailMemory);
    EXPECT_EQ(engine.mood(), DogMood::barking);
    EXPECT_EQ(engine.openAlertIDs(), (MoodEngine::IDs{3, 4}));
}

TEST_F(MoodEngineTest, CalmingBreachDoesNotAlertAndAnAlertedBreachAlertsOnlyOnce) {
    // Full progress is not enough to alert; the breach must also be over in this evaluation.
    EXPECT_TRUE(evaluate({breach(1, safariCPU, 1.0, false)}, 0).empty());
    EXPECT_EQ(engine.mood(), DogMood::growling);

    EXPECT_EQ(ids(evaluate({breach(1, safariCPU, 1.0)}, 5)), std::vector<int64_t>{1});
    engine.alertDismissed();
    // The calm stretch leaves id 1 in the alerted set, so going over again is the same breach and
    // stays silent.
    evaluate({breach(1, safariCPU, 1.0, false)}, 10);
    EXPECT_TRUE(evaluate({breach(1, safariCPU, 1.0)}, 15).empty()) << "same id, over again";
    EXPECT_EQ(engine.mood(), DogMood::sulking);

    evaluate({}, 20);  // the breach ended
    EXPECT_EQ(engine.mood(), DogMood::proud);
    // The proud spell that began at 20 would run to 30, so this alert at 25 falls inside it.
    EXPECT_EQ(ids(evaluate({breach(2, safariCPU, 1.0)}, 25)), std::vector<int64_t>{2})
        << "a new breach for the same key alerts again";
    EXPECT_EQ(engine.mood(), DogMood::barking) << "an open alert outranks the proud spell";
}

TEST_F(MoodEngineTest, MutingAnAlertedBreachDropsItWithoutPride) {
    evaluate({breach(1, safariCPU, 1.0), breach(2, mailMemory, 0.3)}, 0);
    ASSERT_EQ(engine.mood(), DogMood::barking);
    muted.insert(safari);
    // A muted entity's breach drops out of view, and with it go the open alert and the alerted id.
    // The 0.3 breach is left to set the mood.
    EXPECT_TRUE(evaluate({breach(1, safariCPU, 1.0), breach(2, mailMemory, 0.3)}, 5).empty());
    EXPECT_EQ(engine.mood(), DogMood::sniffing) << "the base mood of what is still visible";
    EXPECT_TRUE(engine.openAlertIDs().empty());
    EXPECT_EQ(engine.proudUntil(), std::nullopt);

    muted.clear();
    EXPECT_EQ(ids(evaluate({breach(1, safariCPU, 1.0), breach(2, mailMemory, 0.3)}, 10)),
              std::vector<int64_t>{1})
        << "it left the alerted set, so it may alert again";
}

TEST_F(MoodEngineTest, PausedEvaluationsNapAndClearAlertsButKeepIgnores) {
    engine.ignore(mailMemory, 0);
    evaluate({breach(1, safariCPU, 1.0)}, 0);
    // The last paused time, 900, is past 600, where an ignore from 0 would have run out. Paused
    // time does not count against it, so it ends 600 seconds after the evaluation at 1000.
    for (double now : {100.0, 500.0, 900.0}) {
        EXPECT_TRUE(evaluate({breach(1, safariCPU, 1.0)}, now, true).empty());
        EXPECT_EQ(engine.mood(), DogMood::napping);
    }
    EXPECT_TRUE(engine.openAlertIDs().empty());
    // The pause clears open alerts but keeps alerted ids, which are what stops a second alert for
    // the same breach.
    EXPECT_EQ(engine.alertedIDs(), MoodEngine::IDs{1});

    evaluate({}, 1000);  // first evaluation after the pause: the ignore restarts at 1000
    EXPECT_TRUE(engine.isIgnored(mailMemory));
    EXPECT_EQ(engine.mood(), DogMood::napping) << "no pride for an alert cleared by the pause";
    evaluate({}, 1599);
    EXPECT_TRUE(engine.isIgnored(mailMemory));
    evaluate({}, 1600);
    EXPECT_FALSE(engine.isIgnored(mailMemory));
}

TEST_F(MoodEngineTest, IgnoreLastsWhileTheBreachReturnsAndEndsSixHundredSecondsAfter) {
    const double t = 50;
    engine.ignore(safariCPU, t);
    for (double now = t; now <= t + 100; now += 5) {
        EXPECT_TRUE(evaluate({breach(1, safariCPU, 1.0)}, now).empty());
        EXPECT_EQ(engine.mood(), DogMood::napping);
    }
    // The ignored breach was last seen at t + 100 = 150, so the ignore holds at 749 and ends at
    // 750, 600 seconds later.
    evaluate({}, t + 699);
    EXPECT_TRUE(engine.isIgnored(safariCPU));
    evaluate({}, t + 700);
    EXPECT_FALSE(engine.isIgnored(safariCPU));
    EXPECT_EQ(ids(evaluate({breach(7, safariCPU, 1.0)}, t + 705)), std::vector<int64_t>{7});
}

TEST_F(MoodEngineTest, IgnoringAnOpenAlertSilencesItAndResetKeepsIgnores) {
    evaluate({breach(1, safariCPU, 1.0)}, 0);
    // Ignoring takes the open alert away without the breach having ended, so no proud spell
    // begins.
    engine.ignore(safariCPU, 5);
    evaluate({breach(1, safariCPU, 1.0)}, 5);
    EXPECT_EQ(engine.mood(), DogMood::napping);
    EXPECT_EQ(engine.proudUntil(), std::nullopt);

    evaluate({breach(2, mailMemory, 1.0)}, 10);
    // reset() forgets open alerts and alerted ids. The ignore stays because it belongs to the key,
    // so the new id 3 is silent too.
    engine.reset();
    EXPECT_EQ(engine.mood(), DogMood::napping);
    EXPECT_TRUE(engine.openAlertIDs().empty() && engine.alertedIDs().empty());
    EXPECT_TRUE(engine.isIgnored(safariCPU));
    EXPECT_TRUE(evaluate({breach(3, safariCPU, 1.0)}, 15).empty()) << "still ignored, new id";
}

}  // namespace
}  // namespace yipp
