/*
 * Checks how entities are ranked and which one becomes the headline, calling the ordering
 * functions directly on hand-made data, with no popover involved. strongestBreaches first reduces
 * a list of breaches to one per entity. That result feeds sorted, which ranks alerting entities
 * first, then breach progress, then the chosen resource's figure. It also feeds headline, which
 * walks a list that is already in order and picks its subject by the dog's mood.
 */
#include "app/listing/popover_order.hpp"

#include <gtest/gtest.h>

#include "tests/app/coordination/coordinator_rig.hpp"

namespace yipp::popover_order {
namespace {

using testing::app;
using testing::keysOf;

// The id tells which of two equal breaches won. The resource is part of the key, so one entity can
// have several breaches at once.
Breach breachOf(const std::string& key, double progress, int64_t id,
                Resource resource = Resource::cpu) {
    Breach breach;
    breach.id = id;
    breach.key = BreachKey{EntityKey::app(key), resource};
    breach.progress = progress;
    return breach;
}

TEST(PopoverOrder, StrongestBreachPerEntityKeepsTheEarlierOnATie) {
    // For a, 0.8 beats 0.5 although it comes later. For b both stand at 0.3, so the first in the
    // list, id 3, stays.
    const auto strongest =
        strongestBreaches({breachOf("a", 0.5, 1), breachOf("a", 0.8, 2, Resource::memory),
                           breachOf("b", 0.3, 3), breachOf("b", 0.3, 4, Resource::memory)});
    EXPECT_EQ(strongest.at(EntityKey::app("a")).id, 2);
    EXPECT_EQ(strongest.at(EntityKey::app("b")).id, 3);
}

TEST(PopoverOrder, AlertingThenProgressThenValueWithStableTies) {
    const std::vector<Entity> entities{app("calm-low", 5),   app("calm-high", 90), app("half", 1),
                                       app("alert-half", 1), app("alert-most", 1), app("tie-1", 7),
                                       app("tie-2", 7)};
    // The entity half is left out although its progress of 0.9 is the highest: alerting outranks
    // progress, so it comes third, after 0.8 and 0.5.
    const KeySet alerting{EntityKey::app("alert-half"), EntityKey::app("alert-most")};
    const auto breaches = strongestBreaches(
        {breachOf("half", 0.9, 1), breachOf("alert-half", 0.5, 2), breachOf("alert-most", 0.8, 3)});
    EXPECT_EQ(keysOf(sorted(entities, alerting, breaches, SortResource::cpu)),
              (std::vector<std::string>{"alert-most", "alert-half", "half", "calm-high", "tie-1",
                                        "tie-2", "calm-low"}));
}

TEST(PopoverOrder, EachSortComparesItsOwnFigure) {
    // With no alerts or breaches passed, only the figure decides. On the disk sort busy and big
    // are given no rate, so they keep their order from this list.
    const std::vector<Entity> entities{app("busy", 90, 10), app("big", 1, 5'000'000),
                                       testing::diskApp("digger", 40e6)};
    struct Case {
        SortResource sort;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {SortResource::cpu, {"busy", "big", "digger"}},
        {SortResource::memory, {"big", "busy", "digger"}},
        {SortResource::disk, {"digger", "busy", "big"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keysOf(sorted(entities, {}, {}, c.sort)), c.expected) << toString(c.sort);
    }
}

TEST(PopoverOrder, HeadlineWhileBarkingNeedsAnAlertingEntity) {
    const std::vector<Entity> order{app("first", 10), app("second", 5)};
    const auto breaches =
        strongestBreaches({breachOf("first", 0.6, 1), breachOf("second", 1.0, 2)});
    struct Case {
        const char* name;
        KeySet alerting;
        DogMood mood;
        std::optional<std::string> expected;
    };
    // Growling takes the first entity in list order that has a breach, so first wins with 0.6 over
    // second with 1.0. Barking passes over first because it is not alerting.
    const Case cases[] = {
        {"barking at the alerting one", {EntityKey::app("second")}, DogMood::barking, "second"},
        {"barking without alerting entities", {}, DogMood::barking, std::nullopt},
        {"growling: first with a breach", {}, DogMood::growling, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subject = headline(order, c.alerting, breaches, c.mood);
        EXPECT_EQ(subject ? std::optional(subject->first.key.payload()) : std::nullopt, c.expected);
    }
    // An entity without a breach gives no headline, however busy it is.
    EXPECT_FALSE(headline({app("clean", 50)}, {}, breaches, DogMood::sniffing));
}

}  // namespace
}  // namespace yipp::popover_order
