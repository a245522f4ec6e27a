/*
 * Runs the process source over a fake proc tree and checks both what a snapshot reports and what
 * it reuses from the one before. The tests share one pattern: write entries, take a snapshot,
 * change a file underneath, then take another from the same source. If the old value still comes
 * back, the file was not read again; if the new one does, the change was noticed. The order of
 * writes and snapshots is therefore part of each such test, and a fresh source is made where
 * nothing may be remembered. Checks that depend on file ownership do their full work only when
 * root runs them.
 */
#include "core/platform/linux/procfs_process_source.hpp"

#include <gtest/gtest.h>

#include "core/platform/linux/proc_parsers.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

using testing::FixtureTree;

// A /proc fixture with a boot time of 1000 s; CLK_TCK is 100 on every Linux we build for.
class ProcfsFixture : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no entry written by one test is
    // seen by another.
    FixtureTree proc;

    void SetUp() override { proc.write("stat", "cpu  1 1 1 1 1 1 1 1 0 0\nbtime 1000\n"); }

    // Writes a complete entry in one call. An empty exe leaves the link out, which a snapshot
    // reports as a path of nullopt. Calling it again for the same pid overwrites stat, statm and
    // status, so a test that needs its own version of one of them has to write it afterwards. The
    // cgroup and io files are not touched.
    void addProcess(int pid, const std::string& comm, uint64_t starttime, const std::string& exe,
                    uint32_t flags = 4194304, const std::string& statm = "900 300 100 1 0 100 0") {
        const std::string dir = std::to_string(pid) + "/";
        writeStat(pid, comm, starttime, flags, 0);
        proc.write(dir + "statm", statm + "\n");
        // The 8 kB here is what the swap test expects to see added, as 8192 bytes. The Uid line
        // matters when the files belong to root, because status is then asked for the owner.
        proc.write(dir + "status", "Name:\t" + comm + "\nUid:\t0\t0\t0\t0\nVmSwap:\t 8 kB\n");
        if (!exe.empty()) proc.link(dir + "exe", exe);
    }

    // The CPU fields are fixed at 150 user and 50 system ticks, which make 200 ticks. Minor faults
    // and resident pages are parameters because a change in either one makes the source read statm
    // again. The default of 300 resident pages matches the default statm of addProcess.
    void writeStat(int pid, const std::string& comm, uint64_t starttime, uint32_t flags,
                   uint64_t minorFaults, uint64_t residentPages = 300) {
        proc.write(std::to_string(pid) + "/stat",
                   std::to_string(pid) + " (" + comm + ") S 1 1 1 0 -1 " + std::to_string(flags) +
                       " " + std::to_string(minorFaults) + " 0 0 0 150 50 0 0 20 0 1 0 " +
                       std::to_string(starttime) + " 0 " + std::to_string(residentPages) + " 0\n");
    }

    // Files kept open between ticks, as the app keeps them; the fixture rewrites them in place.
    ProcfsProcessSource source() { return ProcfsProcessSource(proc.path(), ::getuid(), 64); }
};

TEST_F(ProcfsFixture, ReadsEveryFieldInAscendingPidOrder) {
    // The higher pid is added first, so the ascending order seen below cannot come from the order
    // of creation.
    addProcess(300, "worker", 250, "/usr/bin/worker (deleted)");
    // The name holds both kinds of parenthesis, so a parser that stopped at the first closing one
    // would cut it to "a" and misread every field after it.
    addProcess(20, "a) b (c", 100, "/opt/app/bin/app");
    auto live = source();
    const auto records = live.snapshot();
    ASSERT_EQ(records.size(), 2u);

    const RawProcess& first = records[0];
    EXPECT_EQ(first.pid(), 20);
    EXPECT_EQ(first.name, "a) b (c");
    EXPECT_EQ(first.ppid, 1);
    EXPECT_EQ(first.uid, ::getuid());
    EXPECT_EQ(first.path, "/opt/app/bin/app");
    EXPECT_EQ(first.responsiblePID, std::nullopt);
    EXPECT_EQ(first.identity.startMicros, 1000u * 1'000'000 + 1'000'000);  // 100 ticks = 1 s
    EXPECT_EQ(first.identity.startTicks, 100u) << "the kernel's own ticks, kept exactly";
    EXPECT_EQ(first.cpuTimeNanos, 2'000'000'000u);  // 200 ticks = 2 s
    // The default statm has 300 resident and 100 shared pages, which leaves 200.
    EXPECT_EQ(first.memoryBytes, 200u * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)))
        << "resident − shared pages; no swap in use, so VmSwap is not read";

    EXPECT_EQ(records[1].path, "/usr/bin/worker") << "a replaced binary keeps its path";
}

TEST_F(ProcfsFixture, AddsSwappedMemoryOnlyWhileSwapIsInUse) {
    addProcess(20, "app", 100, "/bin/app");
    // Of 100 kB of swap 60 kB are free, so 40 kB are in use and the VmSwap line of the process
    // counts: 200 pages plus 8 kB.
    proc.write("meminfo",
               "MemTotal: 1000 kB\nMemAvailable: 500 kB\nSwapTotal: 100 kB\nSwapFree: 60 kB\n");
    auto live = source();
    EXPECT_EQ(live.snapshot().at(0).memoryBytes,
              200u * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + 8192u);
}

TEST_F(ProcfsFixture, MemoryIsReadAgainOnlyWhenTheProcessTouchedItsPages) {
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    addProcess(20, "app", 100, "/bin/app");
    auto live = source();
    EXPECT_EQ(live.snapshot().at(0).memoryBytes, 200 * page);

    // Only statm changes here, while stat still shows 0 faults and 300 resident pages. The record
    // therefore keeps 300 - 100 = 200 pages instead of the 400 the file now gives.
    proc.write("20/statm", "900 500 100 1 0 100 0\n");
    EXPECT_EQ(live.snapshot().at(0).memoryBytes, 200 * page)
        << "no faults and the same resident set";

    // The fault count goes from 0 to 7 with the resident set unchanged, which is enough for statm
    // to be read: 500 - 100 = 400 pages.
    writeStat(20, "app", 100, 4194304, 7);
    EXPECT_EQ(live.snapshot().at(0).memoryBytes, 400 * page) << "new page faults";

    proc.write("20/statm", "900 250 100 1 0 100 0\n");
    // The faults stay at 7, so the drop from 300 to 250 resident pages is the only sign of change:
    // 250 - 100 = 150 pages.
    writeStat(20, "app", 100, 4194304, 7, 250);
    EXPECT_EQ(live.snapshot().at(0).memoryBytes, 150 * page)
        << "pages were unmapped or swapped out";
}

// The io file tells nothing new about a process that did not run, unless the disk is strained.
TEST_F(ProcfsFixture, DiskBytesAreReadAgainWhenTheProcessRanOrWhileIoIsStrained) {
    addProcess(20, "app", 100, "/bin/app");
    const auto writeIo = [&](uint64_t written) {
        // The reported figure is read_bytes plus write_bytes, so 1000 written gives 100 + 1000 =
        // 1100. The rchar and wchar lines must not add to it.
        proc.write("20/io",
                   "rchar: 9\nwchar: 9\nsyscr: 1\nsyscw: 1\nread_bytes: 100\n"
                   "write_bytes: " +
                       std::to_string(written) + "\ncancelled_write_bytes: 0\n");
    };
    const auto writeCpu = [&](uint64_t utime) {
        proc.write("20/stat", "20 (app) S 1 1 1 0 -1 4194304 0 0 0 0 " + std::to_string(utime) +
                                  " 50 0 0 20 0 1 0 100 0 300 0\n");
    };
    // The steps run in order against one source, and each builds on what the previous one left
    // cached. In the last step the file says 12'000, yet 9100 stands, because that was the value
    // read under strain and the CPU time has stayed at 151 since.
    const struct {
        const char* step;
        uint64_t utime;
        bool strained;
        uint64_t written;   // what the file says now
        uint64_t reported;  // what the record carries
    } steps[] = {
        {"first seen: read", 150, false, 1000, 1100},
        {"did not run: left alone", 150, false, 5000, 1100},
        {"ran: read", 151, false, 6000, 6100},
        {"did not run under I/O strain: read", 151, true, 9000, 9100},
        {"strain over: left alone again", 151, false, 12'000, 9100},
    };
    auto live = source();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        writeCpu(s.utime);
        writeIo(s.written);
        live.setIoStrained(s.strained);
        EXPECT_EQ(live.snapshot().at(0).diskBytes, s.reported);
    }
    proc.write("20/io", "garbage\n");
    // The CPU time has to move from 151 to 152, or the file would be left alone and the old 9100
    // would be reported again.
    writeCpu(152);
    EXPECT_EQ(live.snapshot().at(0).diskBytes, std::nullopt) << "a file it cannot read counts 0";
}

TEST_F(ProcfsFixture, SkipsKernelThreadsBrokenAndVanishedEntries) {
    addProcess(2, "kthreadd", 1, "", 2129984);
    addProcess(30, "ok", 100, "/bin/ok");
    proc.write("31/stat", "31 (half) S 1 1");               // truncated
    proc.write("32/statm", "1 1 1\n");                      // vanished before its stat was read
    addProcess(33, "nostatm", 100, "/bin/x", 4194304, "");  // empty statm
    // A directory whose name is not a number must be passed over, even though it has a stat file.
    proc.write("self/stat", "not a pid directory");
    auto live = source();
    const auto records = live.snapshot();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid(), 30);
}

TEST_F(ProcfsFixture, OtherUsersProcessesAreLeftOut) {
    addProcess(40, "mine", 100, "/bin/mine");
    // This uid differs from the owner of the fixture's files and also from the 4242 used below, so
    // the last expectation holds whether or not root runs the test.
    ProcfsProcessSource someoneElse(proc.path(), ::getuid() + 4343);
    // The real uid is 7 and the effective one 4242. The process is found for 4242, so it is the
    // effective uid that decides.
    if (::getuid() == 0) {
        // Root-owned entries are confirmed through status, whose Uid line says root here.
        proc.write("40/status", "Uid:\t7\t4242\t4242\t4242\n");
        ProcfsProcessSource user4242(proc.path(), 4242);
        ASSERT_EQ(user4242.snapshot().size(), 1u)
            << "a non-dumpable process is confirmed by status";
        EXPECT_EQ(user4242.snapshot().at(0).uid, 4242u);
    }
    EXPECT_TRUE(someoneElse.snapshot().empty());
}

TEST_F(ProcfsFixture, OwnerIsAskedAgainOnlyWhenThePidRunsAnotherProgramOrIsReused) {
    // The start time and the start of the program's code are the two values varied here: a new
    // start time means another process on the pid, a new start code another program in the same
    // process.
    const auto statLine = [](uint64_t starttime, uint64_t startcode) {
        return "20 (app) S 1 1 1 0 -1 4194304 0 0 0 0 150 50 0 0 20 0 1 0 " +
               std::to_string(starttime) + " 0 300 0 " + std::to_string(startcode) + " 9\n";
    };
    addProcess(20, "app", 100, "/bin/app");
    proc.write("20/stat", statLine(100, 4000));
    auto live = source();
    ASSERT_EQ(live.snapshot().size(), 1u);
    // Only root can hand the fixture's files to someone else; then the cache shows.
    const bool canChown = ::getuid() == 0;
    // Changes the owner and leaves the contents alone, so a source that trusts its cache cannot
    // notice it. Without root it does nothing, and the process stays visible throughout.
    const auto handOver = [&] {
        if (canChown) {
            ASSERT_EQ(::chown((proc.root() / "20/stat").c_str(), 4242, 4242), 0);
        }
    };
    handOver();
    EXPECT_EQ(live.snapshot().size(), 1u) << "the same program of the same process: owner known";

    // Each row differs from the starting pair 100 and 4000 in one value only, so each trigger is
    // tested by itself. Linux shows a start code of 1 to a reader that may not inspect the
    // process.
    const struct {
        const char* what;
        uint64_t starttime;
        uint64_t startcode;
    } changes[] = {
        {"the process ran another program", 100, 5000},
        {"it lost its right to be looked into", 100, 1},
        {"the pid was reused", 900, 4000},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        proc.write("20/stat", statLine(100, 4000));
        // The previous round left the file with uid 4242, and the new source must first see it as
        // its own.
        if (canChown) {
            ASSERT_EQ(::chown((proc.root() / "20/stat").c_str(), ::getuid(), 0), 0);
        }
        auto again = source();
        ASSERT_EQ(again.snapshot().size(), 1u);
        handOver();
        proc.write("20/stat", statLine(change.starttime, change.startcode));
        // As root the owner is asked again and found to be 4242, so the process drops out.
        // Otherwise the owner never changed and it stays.
        EXPECT_EQ(again.snapshot().size(), canChown ? 0u : 1u);
    }
}

TEST_F(ProcfsFixture, WhatOnlyTheStatusToldIsCheckedAgainEveryTwelveTicksOrOnANewProgram) {
    // The fixture's files are root's only when root runs the test.
    if (::getuid() != 0) return;
    const auto statLine = [](uint64_t startcode) {
        return "40 (agent) S 1 1 1 0 -1 4194304 0 0 0 0 150 50 0 0 20 0 1 0 100 0 300 0 " +
               std::to_string(startcode) + " 9\n";
    };
    for (const bool newProgram : {false, true}) {
        SCOPED_TRACE(newProgram ? "a new program" : "the same program");
        addProcess(40, "agent", 100, "/usr/bin/agent");
        proc.write("40/stat", statLine(1));
        proc.write("40/status", "Uid:\t4242\t4242\t4242\t4242\n");
        ProcfsProcessSource user4242(proc.path(), 4242);
        ASSERT_EQ(user4242.snapshot().size(), 1u) << "not dumpable: the status says whose";

        proc.write("40/status", "Uid:\t0\t0\t0\t0\n");
        if (newProgram) proc.write("40/stat", statLine(2));
        // The first snapshot read the status, and its answer stands for 11 more; the twelfth after
        // it reads the file again and finds root. A changed start code, 1 to 2, cuts that wait to
        // nothing.
        const std::size_t stands = newProgram ? 0 : 11;
        for (std::size_t tick = 0; tick < stands; ++tick)
            EXPECT_EQ(user4242.snapshot().size(), 1u) << "tick " << tick;
        EXPECT_TRUE(user4242.snapshot().empty()) << "the status is read again";
    }
}

TEST_F(ProcfsFixture, KernelThreadsAreLeftOutWithoutAskingTheirOwnerAgain) {
    addProcess(2, "kthreadd", 5, "", procfs::kernelThreadFlag);
    addProcess(20, "app", 100, "/bin/app");
    auto live = source();
    // Later ticks can rely on what the first one remembered, so the kernel thread has to stay out
    // on those as well.
    for (int tick = 0; tick < 3; ++tick) {
        const auto records = live.snapshot();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].pid(), 20);
    }
}

TEST_F(ProcfsFixture, PathIsCachedPerIdentity) {
    addProcess(50, "app", 100, "/bin/first");
    auto live = source();
    EXPECT_EQ(live.snapshot().at(0).path, "/bin/first");

    proc.link("50/exe", "/bin/second");
    EXPECT_EQ(live.snapshot().at(0).path, "/bin/first")
        << "a known identity is not looked up again";

    // One tick of difference in the start time is enough to make a new identity and drop the
    // cached path.
    addProcess(50, "app", 101, "/bin/second");  // same pid, new start time: a new process
    EXPECT_EQ(live.snapshot().at(0).path, "/bin/second");
}

TEST_F(ProcfsFixture, UnreadablePathIsReportedAndAskedForAgain) {
    addProcess(60, "app", 100, "");
    auto live = source();
    EXPECT_EQ(live.snapshot().at(0).path, std::nullopt);
    // Unlike a path that was found, a missing one is not kept, so the link is picked up on the
    // next tick.
    proc.link("60/exe", "/bin/now-visible");
    EXPECT_EQ(live.snapshot().at(0).path, "/bin/now-visible");
}

TEST_F(ProcfsFixture, InvalidUtf8InNameAndPathIsRepaired) {
    // Each invalid byte becomes one U+FFFD, which takes the three bytes EF BF BD in UTF-8.
    addProcess(70, "bad\xFFname", 100, "/opt/bad\xFE/bin");
    auto live = source();
    const RawProcess record = live.snapshot().at(0);
    EXPECT_EQ(record.name, "bad\xEF\xBF\xBDname");
    EXPECT_EQ(record.path, "/opt/bad\xEF\xBF\xBD/bin");
}

TEST_F(ProcfsFixture, AppIDIsReadForANewPidAndOnceMoreOnItsSecondTickOnly) {
    const std::string scope =
        "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-%s-7.scope\n";
    const auto cgroup = [&scope](const char* id) {
        std::string text = scope;
        return text.replace(text.find("%s"), 2, id);
    };
    addProcess(80, "late", 100, "/bin/late");      // moved into its unit after the first tick
    addProcess(81, "later", 100, "/bin/later");    // moved only after the second tick
    addProcess(82, "early", 100, "/bin/early");    // in its unit from the start
    addProcess(83, "gimp", 100, "/app/bin/gimp");  // inside a Flatpak sandbox
    addProcess(84, "plain", 100, "/bin/plain");
    // The root cgroup names no app, so these four start without an ID from it. Pid 83 still gets
    // one, from the Flatpak info file under its root.
    for (const char* pid : {"80", "81", "83", "84"})
        proc.write(std::string(pid) + "/cgroup", "0::/\n");
    proc.write("82/cgroup", cgroup("org.example.Early"));
    proc.write("83/root/.flatpak-info", "[Application]\nname=org.gimp.GIMP\n");
    auto live = source();

    const auto ids = [&live] {
        std::vector<std::optional<std::string>> found;
        for (const RawProcess& record : live.snapshot()) found.push_back(record.appID);
        return found;
    };
    using Ids = std::vector<std::optional<std::string>>;
    EXPECT_EQ(ids(), (Ids{std::nullopt, std::nullopt, "org.example.Early", "org.gimp.GIMP",
                          std::nullopt}));

    proc.write("80/cgroup", cgroup("org.example.Late"));
    // Pid 82 had its ID on the first tick, so this later change must not show, while pid 80 had
    // none and is looked up once more.
    proc.write("82/cgroup", cgroup("org.example.Changed"));
    EXPECT_EQ(ids(), (Ids{"org.example.Late", std::nullopt, "org.example.Early", "org.gimp.GIMP",
                          std::nullopt}));

    proc.write("81/cgroup", cgroup("org.example.Later"));
    EXPECT_EQ(ids(), (Ids{"org.example.Late", std::nullopt, "org.example.Early", "org.gimp.GIMP",
                          std::nullopt}))
        << "a known pid's cgroup is never read a third time";

    // The cgroup file written above is still there; the new start time alone gives the pid a fresh
    // first read.
    addProcess(81, "later", 101, "/bin/later");  // the pid reused: a new process
    EXPECT_EQ(ids().at(1), "org.example.Later");
}

TEST_F(ProcfsFixture, MemoryCgroupIsReadFromTheSameFileAsTheAppID) {
    addProcess(85, "hog", 100, "/bin/hog");
    addProcess(86, "tool", 100, "/bin/tool");
    // The unified line names only the root, so taking it instead of the memory line would lose the
    // real group.
    proc.write("85/cgroup", "4:memory:/build/hog\n0::/\n");
    proc.write("86/cgroup", "0::/user.slice/tool.scope\n");
    auto live = source();
    const auto records = live.snapshot();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].memoryCgroup, "/build/hog") << "the v1 memory controller wins";
    EXPECT_EQ(records[1].memoryCgroup, "/user.slice/tool.scope");
    EXPECT_EQ(live.snapshot().at(0).memoryCgroup, "/build/hog") << "kept while the pid lives";
}

TEST_F(ProcfsFixture, ReapedChildrenTimeAndCpuUnitComeFromTheSameReads) {
    const std::string user = "/user.slice/user-1000.slice/user@1000.service";
    const std::string scope = user + "/app.slice/app-gnome-org.example.Busy-7.scope";
    addProcess(90, "sh", 100, "/bin/sh");
    // The 30 and 20 after the process's own times are its reaped children's user and system ticks:
    // 50 ticks at 100 a second are 500 ms.
    proc.write("90/stat",
               "90 (sh) S 1 1 1 0 -1 4194304 0 0 0 0 150 50 30 20 20 0 1 0 100 0 300 0\n");
    // The three lines disagree on purpose: the unit has to come from the cpuacct line, not from
    // the systemd line with its extra leaf or from the bare root.
    proc.write("90/cgroup",
               "1:name=systemd:" + scope + "/leaf\n2:cpu,cpuacct:" + scope + "\n0::/\n");
    addProcess(91, "systemd", 100, "/usr/lib/systemd/systemd");
    // The init.scope of a user@ service holds the service manager itself, so it is flagged as such
    // and gets no CPU unit.
    proc.write("91/cgroup", "0::" + user + "/init.scope\n");
    auto live = source();
    const auto records = live.snapshot();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].reapedChildrenCpuNanos, 500'000'000u);  // 50 ticks
    EXPECT_EQ(records[0].cpuUnit, "cpuacct:" + scope);
    EXPECT_FALSE(records[0].serviceManager);
    EXPECT_EQ(records[1].cpuUnit, std::nullopt);
    EXPECT_TRUE(records[1].serviceManager);
    EXPECT_EQ(live.snapshot().at(0).cpuUnit, "cpuacct:" + scope) << "kept while the pid lives";
}

TEST_F(ProcfsFixture, ReportsPseudoTerminalsAndCompletesCutNames) {
    // The kernel cuts names to 15 characters, and this one is exactly that long. The full name is
    // taken from the file name of the executable.
    addProcess(90, "gnome-terminal-", 100, "/usr/libexec/gnome-terminal-server");
    addProcess(91, "bash", 100, "/usr/bin/bash");
    // The terminal field 34817 is 136 * 256 + 1, so major 136, a pseudo-terminal, and minor 1. The
    // other process keeps the 0 of writeStat, meaning no terminal.
    proc.write("91/stat",
               "91 (bash) S 90 91 91 34817 91 4194304 0 0 0 0 150 50 0 0 20 0 1 0 100 0 300 0\n");
    auto live = source();
    const auto records = live.snapshot();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "gnome-terminal-server");
    EXPECT_FALSE(records[0].onPseudoTerminal);
    EXPECT_EQ(records[1].name, "bash");
    EXPECT_TRUE(records[1].onPseudoTerminal) << "/dev/pts/1";
}

// A root that cannot be opened gives no records and no exception.
TEST(ProcfsProcessSource, MissingRootGivesAnEmptySnapshot) {
    ProcfsProcessSource source("/nonexistent/yipp-proc");
    EXPECT_TRUE(source.snapshot().empty());
}

}  // namespace
}  // namespace yipp
