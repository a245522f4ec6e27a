#include "core/kills/oom_parsers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace yipp::procfs {
namespace {

TEST(OomParsers, ReadTheKillCountOfEachFileForm) {
    const struct {
        const char* name;
        const char* text;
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

}  // namespace
}  // namespace yipp::procfs
