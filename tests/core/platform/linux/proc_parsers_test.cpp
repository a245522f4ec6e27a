/*
 * Pins down the parsers for the /proc files of a process and of the host, plus the repair of
 * invalid UTF-8, using literal text only. Most cases pair an input with the exact value expected.
 * A line that lacks a required field gives an empty optional, while a missing optional part leaves
 * only its own field empty or 0.
 */
#include "core/platform/linux/proc_parsers.hpp"

#include <gtest/gtest.h>

#include "core/platform/linux/utf8_repair.hpp"

namespace yipp::procfs {
namespace {

// Fields 3–22 of a stat line, after the name: state ppid … flags … utime stime … starttime.
constexpr const char* statTail =
    " S 77 1234 1234 0 -1 4194304 100 0 0 0 250 50 0 0 20 0 1 0 98765 12345678 300 "
    "18446744073709551615";

TEST(PidStat, NameRunsToTheLastParenthesis) {
    const auto stat = parsePidStat(std::string("4321 (a) b (c)") + statTail);
    ASSERT_TRUE(stat);
    // Read off the tail: parent 77, terminal 0, flags 4194304, 100 minor faults, 250 and 50 ticks
    // of own time, 0 and 0 of reaped children, start 98765 and 300 resident pages. The 12345678
    // before the 300 is the virtual size and is skipped.
    EXPECT_EQ(*stat, (PidStat{4321, "a) b (c", 77, 0, 4194304, 100, 0, 250, 50, 0, 0, 98765, 300}));
}

TEST(PidStat, StartOfCodeIsReadWhereTheLineHasIt) {
    const struct {
        std::string tail;
        uint64_t startcode;
    } cases[] = {
        {statTail, 0},                                    // the line stops before it
        {std::string(statTail) + " 94823 94900", 94823},  // a process the reader may look into
        {std::string(statTail) + " 1 1", 1},              // one it may not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // statTail ends with field 25, the resident set limit, so the first number appended to it
        // is field 26, the start of code.
        const auto stat = parsePidStat("12 (x)" + c.tail);
        ASSERT_TRUE(stat);
        EXPECT_EQ(stat->startcode, c.startcode);
    }
}

TEST(PidStat, ReapedChildrenTimeIsFieldsSixteenAndSeventeen) {
    const struct {
        const char* children;  // fields 16 and 17
        // No value means that the whole line is refused, not that the two times count as 0. A
        // negative time is clamped to 0, as wrapping it into an unsigned number would give an
        // enormous one.
        std::optional<std::pair<uint64_t, uint64_t>> expected;
    } cases[] = {
        {"0 0", std::pair<uint64_t, uint64_t>{0, 0}},
        {"1234 56", std::pair<uint64_t, uint64_t>{1234, 56}},
        {"-3 7", std::pair<uint64_t, uint64_t>{0, 7}},  // the kernel's signed format
        {"x 7", std::nullopt},
        {"12 7.5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        const auto stat =
            parsePidStat(std::string("12 (make) S 77 1234 1234 0 -1 4194304 100 0 0 0 ") +
                         "250 50 " + c.children + " 20 0 1 0 98765 12345678 300");
        ASSERT_EQ(stat.has_value(), c.expected.has_value());
        if (!stat) continue;
        EXPECT_EQ(stat->cutime, c.expected->first);
        EXPECT_EQ(stat->cstime, c.expected->second);
        // Shows that the sign did not shift the fields that follow.
        EXPECT_EQ(stat->starttime, 98765u);
    }
}

TEST(PidStat, OddLinesGiveNothing) {
    const std::string full = std::string("12 (x y)") + statTail;
    const std::string cases[] = {
        "",
        "12 (x y",                            // no closing parenthesis
        full.substr(0, full.find(" 98765")),  // truncated before starttime
        full.substr(0, full.find(" 300 ")),   // truncated before rss
        "abc (x)" + std::string(statTail),    // pid is not a number
        std::string("12 (x)") + " S 77 1234 1234 0 -1 flags 100 0 0 0 250 50 0 0 20 0 1 0 98765",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parsePidStat(text), std::nullopt);
    }
    // The uncut line is accepted, so the two truncated cases fail because of the cut alone.
    EXPECT_TRUE(parsePidStat(full));
}

TEST(PidStat, ControllingTerminalTellsPseudoTerminals) {
    struct Case {
        const char* name;
        // The device number packs the low 8 bits of the minor into bits 0–7, the major into bits
        // 8–19 and the rest of the minor above them. So 34819 is 136 * 256 + 3, and 1083392 is
        // 2^20 + 136 * 256, which is minor 256. Majors 136 to 143 are the pseudo-terminals.
        const char* ttyNr;
        bool pseudoTerminal;
    };
    const Case cases[] = {
        {"none", "0", false},
        {"/dev/pts/0 (136:0)", "34816", true},
        {"/dev/pts/3", "34819", true},
        {"/dev/pts/300 (137:44)", "35116", true},
        {"last pty major 143", "36608", true},
        {"major 144", "36864", false},
        {"/dev/tty1 (4:1)", "1025", false},
        {"serial /dev/ttyS0 (4:64)", "1088", false},
        {"/dev/pts/256 (136:256, minor's high bits)", "1083392", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stat = parsePidStat(std::string("9 (sh) S 1 9 9 ") + c.ttyNr +
                                       " -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 3 0 0 0");
        ASSERT_TRUE(stat);
        EXPECT_EQ(isPseudoTerminal(stat->ttyNr), c.pseudoTerminal);
    }
}

// The kernel keeps only 15 bytes of a name, so one of exactly 15 may have been cut. It is replaced
// by the file name only if that begins with it: "gnome-terminal-" is completed, "renamed-by-prct"
// does not match python3.11 and stays, and "short" is too short to have been cut.
TEST(ProcessName, TheExecutablesFileNameCompletesACutName) {
    struct Case {
        const char* comm;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"gnome-terminal-", "/usr/libexec/gnome-terminal-server", "gnome-terminal-server"},
        {"short", "/usr/bin/short-and-long", "short"},  // not cut
        {"renamed-by-prct", "/usr/bin/python3.11", "renamed-by-prct"},
        {"exactly15charss", "/usr/bin/exactly15charss", "exactly15charss"},
        {"gnome-terminal-", "", "gnome-terminal-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fullProcessName(c.comm, c.path), c.expected);
    }
}

TEST(PidStat, KernelThreadFlagIsVisible) {
    const auto stat =
        parsePidStat("2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 3 0 0 0");
    ASSERT_TRUE(stat);
    // 2129984 is 0x208040, which has the kernel thread bit 0x200000 set; the 4194304 (0x400000) of
    // the other lines does not.
    EXPECT_NE(stat->flags & kernelThreadFlag, 0u);
}

TEST(PidStatm, ReadsPagesAndRejectsShortLines) {
    EXPECT_EQ(parsePidStatm("5000 1200 300 10 0 900 0\n"), (PidStatm{5000, 1200, 300}));
    // Total, resident and shared pages are all needed, since the shared ones are later taken off
    // the resident ones.
    EXPECT_EQ(parsePidStatm("5000 1200"), std::nullopt);
    EXPECT_EQ(parsePidStatm(""), std::nullopt);
}

TEST(PidStatus, EffectiveUidAndSwap) {
    const auto status =
        parsePidStatus("Name:\tx\nUid:\t1000\t1001\t1001\t1001\nVmSwap:\t    2048 kB\n");
    // The Uid line lists the real, effective, saved and file system ids in that order; the real
    // one differs here so that picking the wrong column shows.
    EXPECT_EQ(status.effectiveUID, 1001u);
    EXPECT_EQ(status.vmSwapKiB, 2048u);

    const auto noSwap = parsePidStatus("Name:\tx\nUid:\t1000\t1000\t1000\t1000\nVmRSS:\t 12 kB\n");
    EXPECT_EQ(noSwap.effectiveUID, 1000u);
    // A missing VmSwap line stays distinct from a swap use of 0.
    EXPECT_EQ(noSwap.vmSwapKiB, std::nullopt);
    // This parser has no failure result: text without either line gives a value with nothing
    // filled in.
    EXPECT_EQ(parsePidStatus("garbage"), PidStatus{});
}

TEST(Meminfo, NeedsTotalAndAvailable) {
    EXPECT_EQ(parseMeminfo("MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 400 kB\n"
                           "SwapTotal: 200 kB\nSwapFree: 50 kB\n"),
              (Meminfo{1000, 400, 200, 50}));
    // Missing swap lines count as 0, whereas a missing MemAvailable, as below, voids the whole
    // result; MemFree is no substitute for it.
    EXPECT_EQ(parseMeminfo("MemTotal: 1000 kB\nMemAvailable: 400 kB\n"),
              (Meminfo{1000, 400, 0, 0}));
    EXPECT_EQ(parseMeminfo("MemTotal: 1000 kB\n"), std::nullopt);
}

TEST(Pressure, SomeLineIsRequiredFullIsOptional) {
    // Only the avg10 figures are kept, first from the some line and then from the full line.
    EXPECT_EQ(parsePressure("some avg10=12.50 avg60=1.00 avg300=0.00 total=1\n"
                            "full avg10=3.25 avg60=0.00 avg300=0.00 total=0\n"),
              (Pressure{12.5, 3.25}));
    EXPECT_EQ(parsePressure("some avg10=0.40 avg60=0.00 avg300=0.00 total=5\n"),
              (Pressure{0.4, std::nullopt}));
    EXPECT_EQ(parsePressure("full avg10=3.25 avg60=0.00 avg300=0.00 total=0\n"), std::nullopt);
    EXPECT_EQ(parsePressure(""), std::nullopt);
}

TEST(HostStat, TicksAndBootTime) {
    // Busy is 100 + 10 + 50 + 5 + 5 + 0 = 170 and idle 800 + 40 = 840, so the second number
    // expected is their sum, 1010. The 7 guest ticks are already part of user time and would count
    // twice. The cpu0 line must not be added either, as the first line covers all cores.
    const char* text =
        "cpu  100 10 50 800 40 5 5 0 7 0\ncpu0 50 5 25 400 20 2 3 0 0 0\nintr 1 2\nbtime "
        "1700000000\n";
    // busy = user + nice + system + irq + softirq + steal; idle = idle + iowait; guest left out.
    EXPECT_EQ(parseHostTicks(text), (HostTicks{170, 1010}));
    EXPECT_EQ(parseBootTime(text), 1700000000u);
    // Three columns are too few to tell busy from idle, so no partial sum is given.
    EXPECT_EQ(parseHostTicks("cpu  1 2 3\n"), std::nullopt);
    EXPECT_EQ(parseHostTicks("intr 1 2 3 4 5 6 7 8 9\n"), std::nullopt);
    EXPECT_EQ(parseBootTime("cpu 1 2\n"), std::nullopt);
}

TEST(Utf8Repair, EachMaximalInvalidSubpartBecomesOneReplacementCharacter) {
    struct Case {
        // A sequence that is valid as far as it goes but cut short yields one replacement: E2 82
        // becomes a single EF BF BD. A byte that cannot continue what precedes it starts anew:
        // after E0 only A0 to BF may follow, so E0 80 AF yields three.
        std::string input;
        std::string expected;
    };
    // One literal is split after \xFF because a hex escape swallows every hex digit that follows,
    // and b is one.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut\xE2\x82", "cut\xEF\xBF\xBD"},                        // truncated sequence at the end
        {"\xF0\x9F\x90x", "\xEF\xBF\xBDx"},                        // cut 4-byte, then ASCII
        {"\xE2\x82\xE2\x82\xAC", "\xEF\xBF\xBD\xE2\x82\xAC"},      // cut, then a whole "€"
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
        {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong 3-byte
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
        {"\xF1\x80\x80", "\xEF\xBF\xBD"},          // cut 4-byte at the end
        {"\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // lone continuations
        {"\xF0\x9F\xA6\xB4", "\xF0\x9F\xA6\xB4"},  // a whole emoji
    };
    for (const Case& c : cases) EXPECT_EQ(repairUtf8(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace yipp::procfs
