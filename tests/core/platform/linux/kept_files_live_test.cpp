// The stat files the process source keeps open between ticks, against a real /proc: each
// scenario runs in a pid namespace of its own, so the processes listed are only its own and a
// pid can be handed out again at will.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "core/platform/linux/open_file_limit.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/pid_namespace.hpp"

namespace yipp {
namespace {

using testing::ChildProcess;
using testing::inPidNamespace;

// Roomy enough that the bound never decides the outcome: these scenarios list at most two
// processes with two kept files each, so a count of 4 or 2 reflects which processes are alive.
constexpr std::size_t plentyOfFiles = 64;

// A child that names itself and sleeps until killed.
void sleepAs(const char* name, const std::function<void()>& ready) {
    ::prctl(PR_SET_NAME, name);
    // Must follow the rename: a parent that took its snapshot any earlier could still see the name
    // inherited through the fork.
    ready();
    // pause returns whenever a signal handler has run, so the loop puts the process back to sleep.
    for (;;) ::pause();
}

// The result points into `records`, so it is good only until that vector is assigned again; the
// tests finish with a `before` pointer before taking their next snapshot. Null means the pid was
// not listed.
const RawProcess* find(const std::vector<RawProcess>& records, pid_t pid) {
    for (const RawProcess& record : records) {
        if (record.pid() == pid) return &record;
    }
    return nullptr;
}

// "" when `held`, else `what` with the snapshot's pids and names, for the report.
std::string check(bool held, const std::string& what, const std::vector<RawProcess>& records) {
    // An empty string is what RUN_IN_PID_NAMESPACE takes as a pass, so a scenario can return this
    // result directly.
    if (held) return {};
    std::ostringstream text;
    text << what << "; listed:";
    for (const RawProcess& record : records) text << ' ' << record.pid() << ' ' << record.name;
    return text.str();
}

// Runs `scenario` in its namespace, skipping the test where namespaces cannot be made.
#define RUN_IN_PID_NAMESPACE(scenario)                                         \
    do {                                                                       \
        const auto failure = inPidNamespace(scenario);                         \
        if (!failure) GTEST_SKIP() << "a pid namespace of its own needs root"; \
        EXPECT_EQ(*failure, "");                                               \
    } while (false)

TEST(KeptFilesLive, AFileKeptForAProcessThatExitedIsClosedAndThePidLeftOut) {
    RUN_IN_PID_NAMESPACE([] {
        ProcfsProcessSource source("/proc", ::getuid(), plentyOfFiles);
        std::optional<ChildProcess> child;
        child.emplace([](const auto& ready) { sleepAs("yipp-exits", ready); });
        if (!child->waitUntilReady()) return std::string("the child did not start");
        const pid_t pid = child->pid();
        auto records = source.snapshot();
        // Two processes, this one and the child, with a stat and an io file each make 4.
        if (auto bad = check(find(records, pid) && source.keptFiles() == 4,
                             "the child and this process are listed, their stat and io files kept",
                             records);
            !bad.empty())
            return bad;
        // The child has to be gone before the next snapshot, which should then drop its two files
        // and leave this process's own two.
        child.reset();
        records = source.snapshot();
        return check(!find(records, pid) && source.keptFiles() == 2,
                     "the child is gone and its files closed", records);
    });
}

TEST(KeptFilesLive, APidTakenByANewProcessIsReadAsTheNewOne) {
    RUN_IN_PID_NAMESPACE([] {
        ProcfsProcessSource source("/proc", ::getuid(), plentyOfFiles);
        std::optional<ChildProcess> first;
        first.emplace([](const auto& ready) { sleepAs("yipp-first", ready); });
        if (!first->waitUntilReady()) return std::string("the first child did not start");
        const pid_t pid = first->pid();
        auto records = source.snapshot();
        const RawProcess* before = find(records, pid);
        if (!before || before->name != "yipp-first") return check(false, "first listed", records);
        // The first process must end before its pid is free to be given out again. No snapshot is
        // taken in between, so the source meets the new process while still holding files opened
        // for the old one.
        first.reset();
        // Set right before the next child is created, since any other process started in between
        // would take the pid.
        if (!testing::nextPidWillBe(pid)) return std::string("ns_last_pid cannot be written");
        ChildProcess second([](const auto& ready) { sleepAs("yipp-second", ready); });
        if (!second.waitUntilReady() || second.pid() != pid) {
            return std::string("the pid was not handed out again");
        }
        records = source.snapshot();
        const RawProcess* after = find(records, pid);
        // The name shows whose stat was read, and the count shows the old files were replaced: had
        // they stayed open beside the new pair, it would be 6.
        return check(after && after->name == "yipp-second" && source.keptFiles() == 4,
                     "the new process is read through a new file", records);
    });
}

TEST(KeptFilesLive, AKeptFileShowsTheProgramAProcessExecutes) {
    RUN_IN_PID_NAMESPACE([] {
        ProcfsProcessSource source("/proc", ::getuid(), plentyOfFiles);
        int go[2];
        // Created with O_CLOEXEC so that a successful exec closes the child's write end by itself.
        // The parent closes its own copy too, or its read would never reach end of file.
        int execed[2];
        if (::pipe(go) != 0 || ::pipe2(execed, O_CLOEXEC) != 0) return std::string("no pipe");
        ChildProcess child([&](const auto& ready) {
            ::prctl(PR_SET_NAME, "yipp-before");
            ::close(go[1]);
            ::close(execed[0]);
            ready();
            char byte = 0;
            // Holds the child under its first name until the parent has taken the first snapshot
            // and sends a byte.
            if (::read(go[0], &byte, 1) != 1) ::_exit(1);
            ::execlp("sleep", "sleep", "1000", static_cast<char*>(nullptr));
            ::_exit(127);
        });
        ::close(go[0]);
        ::close(execed[1]);
        if (!child.waitUntilReady()) return std::string("the child did not start");
        auto records = source.snapshot();
        const RawProcess* before = find(records, child.pid());
        if (!before || before->name != "yipp-before") return check(false, "before", records);
        // The write end closes on exec: end of file here means the new program runs.
        char byte = 1;
        if (::write(go[1], &byte, 1) != 1 || ::read(execed[0], &byte, 1) != 0) {
            return std::string("the child did not exec");
        }
        records = source.snapshot();
        const RawProcess* after = find(records, child.pid());
        // An exec keeps the pid but sets the name to that of the executed file, so the same two
        // files per process must now yield "sleep".
        return check(after && after->name == "sleep" && source.keptFiles() == 4,
                     "the kept stat names the new program", records);
    });
}

void* sleepForever(void*) {
    for (;;) ::pause();
}

// The leader's stat shows it a zombie once only its other threads run on.
bool leaderExited(pid_t pid) {
    // Up to 5000 looks with a 1 ms sleep after each, so at least 5 s pass before giving up.
    for (int look = 0; look < 5000; ++look) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), {});
        // Searched from the end because the name in parentheses may itself hold ") ": in "7 (a) b)
        // Z 1" the last match is the one right before the state letter.
        const auto end = line.rfind(") ");
        if (end != std::string::npos && line.compare(end + 2, 1, "Z") == 0) return true;
        ::usleep(1000);
    }
    return false;
}

TEST(KeptFilesLive, ALeaderThatExitedWhileItsThreadsLiveReadsAsAFreshOpenReadsIt) {
    RUN_IN_PID_NAMESPACE([] {
        ProcfsProcessSource kept("/proc", ::getuid(), plentyOfFiles);
        ChildProcess child([](const auto& ready) {
            ::prctl(PR_SET_NAME, "yipp-leader");
            pthread_t thread{};
            if (::pthread_create(&thread, nullptr, sleepForever, nullptr) != 0) ::_exit(1);
            // Reported only once the second thread exists. The raw exit call that follows ends
            // just the calling thread, while returning or calling exit would end the whole
            // process.
            ready();
            ::syscall(SYS_exit, 0);  // the leader alone; the thread lives on
        });
        if (!child.waitUntilReady()) return std::string("the child did not start");
        // Opens the files while the leader still runs, so that the later read goes through
        // descriptors older than its exit.
        kept.snapshot();
        if (!leaderExited(child.pid())) return std::string("the leader did not exit");
        const auto throughKept = kept.snapshot();
        // A bound of 0 keeps nothing open, which makes this source the reference for a fresh read.
        ProcfsProcessSource fresh("/proc", ::getuid(), 0);
        const auto opened = fresh.snapshot();
        const RawProcess* a = find(throughKept, child.pid());
        const RawProcess* b = find(opened, child.pid());
        // Comparing CPU time exactly across two snapshots works because the remaining thread only
        // sleeps.
        const bool same =
            (!a && !b) || (a && b && a->name == b->name && a->cpuTimeNanos == b->cpuTimeNanos &&
                           a->memoryBytes == b->memoryBytes);
        // `same` also holds when neither source lists the process, so `a` is required as well.
        return check(same && a, "the kept file reads what a fresh open reads", throughKept);
    });
}

TEST(KeptFilesLive, PastTheBoundFilesAreOpenedForEachRead) {
    RUN_IN_PID_NAMESPACE([] {
        ProcfsProcessSource source("/proc", ::getuid(), 1);
        std::optional<ChildProcess> first;
        first.emplace([](const auto& ready) { sleepAs("yipp-one", ready); });
        ChildProcess second([](const auto& ready) { sleepAs("yipp-two", ready); });
        if (!first->waitUntilReady() || !second.waitUntilReady()) return std::string("no start");
        const pid_t firstPID = first->pid();
        // The second round reads again with the single slot already taken, so one process has a
        // kept file while other files are opened anew.
        for (int tick = 0; tick < 2; ++tick) {
            const auto records = source.snapshot();
            if (!find(records, firstPID) || !find(records, second.pid()) || records.size() != 3 ||
                source.keptFiles() != 1) {
                return check(false, "all three listed, one file kept", records);
            }
        }
        first.reset();
        const auto records = source.snapshot();
        // Whichever process held the slot before, one file is kept again for the two that remain.
        return check(
            !find(records, firstPID) && find(records, second.pid()) && source.keptFiles() == 1,
            "the one left is still read", records);
    });
}

// Runs `body` in a child, so the limits it sets never reach the test process; its exit status.
int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    // _exit keeps the forked copy from running the test program's exit handlers or flushing its
    // buffered output a second time.
    if (child == 0) ::_exit(body());
    int status = 0;
    // A failed fork is checked first, since waitpid with -1 would wait for any child. A child
    // ended by a signal also gives -1, which no case accepts.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(OpenFileLimitLive, TheSoftLimitRisesToTheHardOneAndALowLimitKeepsNoFiles) {
    const struct {
        rlim_t soft;
        rlim_t hard;
        uint64_t raised;
        // The bound is the raised limit less 512, and 0 when nothing is left: 2000 gives 1488,
        // 1024 gives 512, 300 gives 0.
        std::size_t bound;
    } cases[] = {
        {300, 2000, 2000, 1488},
        {300, 300, 300, 0},  // cannot be raised: every file is opened for each read
        {1024, 1024, 1024, 512},
    };
    for (const auto& limits : cases) {
        SCOPED_TRACE(limits.hard);
        // The status tells which step failed: 2 for setting the limits, 3 for the raised value, 4
        // for the bound.
        const int status = inChild([&] {
            const rlimit wanted{limits.soft, limits.hard};
            if (::setrlimit(RLIMIT_NOFILE, &wanted) != 0) return 2;
            const uint64_t now = open_file_limit::raiseSoftToHard();
            if (now != limits.raised) return 3;
            return open_file_limit::keptFileBound(now) == limits.bound ? 0 : 4;
        });
        EXPECT_EQ(status, 0);
    }
}

TEST(OpenFileLimit, TheBoundLeavesHeadroomAndStopsAtTheCeiling) {
    // Below the headroom the unsigned subtraction must not wrap round to a huge bound.
    EXPECT_EQ(open_file_limit::keptFileBound(0), 0u);
    EXPECT_EQ(open_file_limit::keptFileBound(512), 0u);
    // The first limit past the headroom of 512 leaves exactly one file.
    EXPECT_EQ(open_file_limit::keptFileBound(513), 1u);
    EXPECT_EQ(open_file_limit::keptFileBound(1u << 20), open_file_limit::keptFileCeiling);
    // The largest possible value must still end at the ceiling, not overflow or be cut short on
    // the way.
    EXPECT_EQ(open_file_limit::keptFileBound(UINT64_MAX), open_file_limit::keptFileCeiling);
}

}  // namespace
}  // namespace yipp
