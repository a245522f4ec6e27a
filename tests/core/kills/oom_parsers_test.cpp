/*
 * Gives each parser of kill records the text forms it has to read and near misses it has to
 * refuse. The parsers work on text alone: a kill count, a cgroup path, or the pid and name of a
 * killed process comes back, and nullopt when the text does not hold one.
 */
#include "core/kills/oom_parsers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace yipp::procfs {
namespace {

// The key must match as a whole word. In the v1 file oom_kill_disable 0 comes before oom_kill 5,
// so matching by prefix would give 0; in the v2 file oom 3 and oom_group_kill 1 stand around the
// wanted oom_kill 2.
TEST(OomParsers, ReadTheKillCountOfEachFileForm) {
    const struct {
        const char* name;
        const char* text;
        // Empty rather than 0 when the count is missing or malformed, so that a failed reading is
        // not taken for a counter that has seen no kills.
        std::optional<uint64_t> expected;
    } cases[] = {
        {"/proc/vmstat", "pgfault 123\noom_kill 4\nnr_free_pages 9\n", 4},
        {"memory.events (v2)", "low 0\nhigh 0\nmax 12\noom 3\noom_kill 2\noom_group_kill 1\n", 2},
        {"memory.oom_control (v1)", "oom_kill_disable 0\nunder_oom 0\noom_kill 5\n", 5},
        {"an older kernel without the line", "oom_kill_disable 0\nunder_oom 0\n", std::nullopt},
        {"a prefix of the name is not the name", "oom_kill_disable 7\n", std::nullopt},
        {"a truncated value", "oom_kill \n", std::nullopt},
        {"not a number", "oom_kill x4\n", std::nullopt},
        {"an empty file", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseOomKills(c.text), c.expected) << c.name;
}

TEST(OomParsers, FindTheCgroupWhereMemoryIsAccounted) {
    const struct {
        const char* name;
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"cgroup v2 only", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/a.scope\n",
         "/user.slice/user-1000.slice/user@1000.service/app.slice/a.scope"},
        {"v1 memory beside a unified line", "9:name=systemd:/\n4:memory:/process_api/3f44\n0::/\n",
         "/process_api/3f44"},
        {"v1 memory joined with another controller", "3:cpu,memory:/build\n1:pids:/\n", "/build"},
        {"a colon inside the path", "0::/odd:name.scope\n", "/odd:name.scope"},
        {"no memory line and no unified line", "4:cpu:/x\n", std::nullopt},
        {"a truncated line", "4:memory", std::nullopt},
        {"an empty file", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseMemoryCgroup(c.text), c.expected) << c.name;
}

// What follows the pid is the name, inner spaces included, with trailing blanks cut. In a quoted
// name the last quote closes it, so "a"b" gives a"b. The pid must be above zero and fit its 32-bit
// field: 99999999999 exceeds 2147483647 and is refused, not wrapped.
TEST(OomParsers, ReadEarlyoomsAnnouncementOfAKill) {
    const struct {
        const char* name;
        const char* text;
        std::optional<AnnouncedKill> expected;
    } cases[] = {
        {"the body of its notification", "Low memory! Killing process 4711 firefox-esr",
         AnnouncedKill{4711, "firefox-esr"}},
        {"a short name with a space", "Low memory! Killing process 802 Web Content",
         AnnouncedKill{802, "Web Content"}},
        {"a quoted name", "Low memory! Killing process 4711 \"cc1\"", AnnouncedKill{4711, "cc1"}},
        {"a quoted name holding a quote", "Killing process 9 \"a\"b\"", AnnouncedKill{9, "a\"b"}},
        {"trailing space", "Low memory! Killing process 12 tail  \n", AnnouncedKill{12, "tail"}},
        {"another notification", "Disk problem: /dev/sda", std::nullopt},
        {"no name", "Low memory! Killing process 4711", std::nullopt},
        {"an empty name", "Low memory! Killing process 4711 \"\"", std::nullopt},
        {"an unclosed quote", "Low memory! Killing process 4711 \"cc1", std::nullopt},
        {"pid zero", "Low memory! Killing process 0 init", std::nullopt},
        {"a negative pid", "Low memory! Killing process -3 x", std::nullopt},
        {"a pid past its range", "Low memory! Killing process 99999999999 x", std::nullopt},
        {"a name over two lines", "Low memory! Killing process 7 a\nb", std::nullopt},
        {"the failure it reports", "Error: Failed to kill process", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseEarlyoomKill(c.text), c.expected) << c.name;
    EXPECT_FALSE(parseEarlyoomKill("Killing process 5 " + std::string(300, 'x')))
        << "a name longer than any process name";
}

// Two kernel lines can describe one kill, the "Killed process" line and the oom-kill summary; here
// both give pid 1234 and hog, so a reader of both gets equal values. The name may hold its own
// delimiters: in (Web (x) y) total-vm the bracket before total-vm closes it, and in task=a,b,pid=5
// it runs up to ,pid=. The reaper's line repeats a pid already reported and is refused.
TEST(OomParsers, ReadTheKernelsOwnReportOfAKill) {
    const struct {
        const char* name;
        const char* record;
        std::optional<AnnouncedKill> expected;
    } cases[] = {
        {"a kmsg record",
         "3,1912,93104511,-;Out of memory: Killed process 1234 (hog) total-vm:90112kB, "
         "anon-rss:81920kB, file-rss:0kB, shmem-rss:0kB, UID:0 pgtables:200kB oom_score_adj:0",
         AnnouncedKill{1234, "hog"}},
        {"a memory cgroup's kill, as dmesg prints it",
         "[ 93.104511] Memory cgroup out of memory: Killed process 77 (cc1) total-vm:1kB",
         AnnouncedKill{77, "cc1"}},
        {"a name holding a bracket and a space",
         "3,5,6,-;Out of memory: Killed process 9 (Web (x) y) total-vm:5kB, anon-rss:1kB",
         AnnouncedKill{9, "Web (x) y"}},
        {"the summary line",
         "6,1911,93104490,-;oom-kill:constraint=CONSTRAINT_MEMCG,nodemask=(null),cpuset=/,"
         "mems_allowed=0,oom_memcg=/box,task_memcg=/box,task=hog,pid=1234,uid=0",
         AnnouncedKill{1234, "hog"}},
        {"a summary whose name holds a comma",
         "oom-kill:constraint=CONSTRAINT_NONE,task=a,b,pid=5,uid=1", AnnouncedKill{5, "a,b"}},
        {"the reaper's line",
         "6,1913,93104600,-;oom_reaper: reaped process 1234 (hog), now "
         "anon-rss:0kB",
         std::nullopt},
        {"an unrelated record", "6,1,2,-;usb 1-1: new high-speed USB device", std::nullopt},
        {"no pid", "3,1,2,-;Out of memory: Killed process (hog) total-vm:1kB", std::nullopt},
        {"pid zero", "3,1,2,-;Out of memory: Killed process 0 (x) total-vm:1kB", std::nullopt},
        {"a summary without a pid", "oom-kill:constraint=CONSTRAINT_NONE,task=hog", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseKernelOomKill(c.record), c.expected) << c.name;
}

}  // namespace
}  // namespace yipp::procfs
