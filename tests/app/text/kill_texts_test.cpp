/*
 * Checks the three texts made from one kill report: the notice, the row's name and the row's
 * detail. The tests show how each text gets shorter or vaguer as the report knows less.
 */
#include "app/text/kill_texts.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

// Without a name the entity and the display name keep their defaults.
KillReport report(bool named, uint64_t memory, uint32_t count = 1) {
    KillReport kill;
    if (named) {
        kill.entity = EntityKey::app("org.mozilla.firefox");
        kill.displayName = "Firefox";
    }
    kill.memoryBytes = memory;
    kill.count = count;
    return kill;
}

TEST(KillTexts, SayWhatWasStoppedAsFarAsItIsKnown) {
    constexpr uint64_t gigabytes19 = 2'040'109'466;  // 1.9 GiB
    const struct {
        KillReport kill;
        const char* notice;
        const char* name;
        const char* detail;
    } cases[] = {
        {report(true, gigabytes19), "The system stopped Firefox at 14:02 to free memory (1.9 GB)",
         "Firefox", "14:02 \u00b7 1.9 GB"},
        {report(true, 0), "The system stopped Firefox at 14:02 to free memory", "Firefox", "14:02"},
        {report(false, 0), "The system stopped something at 14:02 to free memory", "Something",
         "14:02"},
        {report(false, 0, 3), "The system stopped 3 programs at 14:02 to free memory", "3 programs",
         "14:02"},
    };
    // "Firefox" is passed for unnamed reports as well, yet they read "something" or "3 programs":
    // the report decides whether the name is used. A memory of 0 counts as unknown and is left
    // out.
    for (const auto& c : cases) {
        EXPECT_EQ(KillTexts::notice(c.kill, "Firefox", "14:02"), c.notice);
        EXPECT_EQ(KillTexts::rowName(c.kill, "Firefox"), c.name);
        EXPECT_EQ(KillTexts::rowDetail(c.kill, "14:02"), c.detail);
    }
}

}  // namespace
}  // namespace yipp
