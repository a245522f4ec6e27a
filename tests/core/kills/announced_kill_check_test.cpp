/*
 * Runs believeAnnouncedKill over a table that pairs the announcement's sender with the pid's
 * present state and the start time it was last seen with. Root is believed once the announced
 * process is gone, a zombie or replaced; a sender that has left the bus is believed only about a
 * known process that is gone or a zombie; other users are refused.
 */
#include "core/kills/announced_kill_check.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(AnnouncedKillCheck, BelievesOnlyRootAboutAProcessThatIsGoneOrGoing) {
    // A start time, which tells a process from a later one given the same pid: known + 1, or 501,
    // means the announced process has ended although its pid is running.
    constexpr uint64_t known = 500;
    const struct {
        const char* name;
        std::optional<uint32_t> sender;
        PidNow now;
        // Empty when the process was never seen, which leaves no start time to compare a running
        // pid with.
        std::optional<uint64_t> knownStart;
        bool believed;
    } cases[] = {
        {"root, gone", 0, {PidFate::gone, {}}, known, true},
        {"root, a zombie", 0, {PidFate::going, known}, known, true},
        {"root, gone, never seen", 0, {PidFate::gone, {}}, {}, true},
        {"root, still running", 0, {PidFate::running, known}, known, false},
        {"root, running and never seen", 0, {PidFate::running, 7}, {}, false},
        {"root, the pid taken by a newcomer", 0, {PidFate::running, known + 1}, known, true},
        {"another user, gone", 65534, {PidFate::gone, {}}, known, false},
        {"another user, running", 1000, {PidFate::running, known}, known, false},
        {"a sender gone from the bus, about a known process now gone",
         {},
         {PidFate::gone, {}},
         known,
         true},
        {"a sender gone from the bus, about a known zombie",
         {},
         {PidFate::going, known},
         known,
         true},
        {"a sender gone from the bus, about a process never seen",
         {},
         {PidFate::gone, {}},
         {},
         false},
        {"a sender gone from the bus, about a process still running",
         {},
         {PidFate::running, known},
         known,
         false},
        {"a sender gone from the bus, about a pid a newcomer took",
         {},
         {PidFate::running, known + 1},
         known,
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(believeAnnouncedKill(c.sender, c.now, c.knownStart), c.believed) << c.name;
    }
}

}  // namespace
}  // namespace yipp
