// Pausing real busy children on this machine: in a cgroup v2 unit, in a v1 freezer unit, and
// with no unit at all (stopped by signal); and a dog killed while one is paused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/actions/posix_signaller.hpp"
#include "core/pausing/marking_freezer.hpp"
#include "core/pausing/pause_keeper.hpp"
#include "core/platform/linux/cgroup_cpu_parsers.hpp"
#include "core/platform/linux/cgroup_freezers.hpp"
#include "core/platform/linux/cgroup_pause_marks.hpp"
#include "core/platform/linux/linux_process_holder.hpp"
#include "core/platform/linux/linux_signal_system.hpp"
#include "core/platform/linux/proc_parsers.hpp"
#include "core/platform/linux/process_start_reader.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/support/child_process.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::FixtureTree;

// How long a frozen child is watched for any CPU it still gets.
constexpr auto stillFor = std::chrono::seconds(2);
// How long a thawed child may take to be seen running, however busy the machine is.
constexpr auto patience = std::chrono::seconds(20);

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// User and kernel time together, in clock ticks. A pid whose stat cannot be read or parsed counts
// as 0.
uint64_t cpuTicks(pid_t pid) {
    const auto stat = procfs::parsePidStat(readText("/proc/" + std::to_string(pid) + "/stat"));
    return stat ? stat->utime + stat->stime : 0;
}

// Polls for the first tick gained rather than sleeping for the whole of patience: a quick thaw
// ends the wait early, and a loaded machine still gets its 20 seconds.
bool runsAgain(pid_t pid) {
    const uint64_t before = cpuTicks(pid);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (cpuTicks(pid) > before) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Demands exact equality: at the usual 100 ticks a second a spinning child could gain about 200 in
// these 2 seconds, so even one tick gained means it was not held.
bool staysStill(pid_t pid) {
    const uint64_t before = cpuTicks(pid);
    std::this_thread::sleep_for(stillFor);
    return cpuTicks(pid) == before;
}

// A child that spins until it is killed.
ChildProcess busyChild() {
    // Reports ready before the loop, which has no end. The empty asm statement keeps the compiler
    // from dropping a loop without side effects.
    return ChildProcess([](const std::function<void()>& ready) {
        ready();
        for (;;) asm volatile("" ::: "memory");
    });
}

// Wraps the pid as an app of one process. The start ticks are read from the live process because
// the keeper uses them to tell it from another that had the same pid.
Entity entityOf(pid_t pid, const std::string& appID) {
    RawProcess process;
    process.identity.pid = pid;
    process.identity.startTicks = ProcessStartReader().startTicks(pid).value_or(0);
    process.uid = ::getuid();
    process.name = "busy";
    return Entity(EntityKey::app(appID), appID, "/usr/share/applications/" + appID + ".desktop",
                  std::nullopt, {ProcessSample{process, 100}}, true);
}

// An app unit folder in the given hierarchies, holding one process; thawed, emptied and
// removed when this goes out of scope.
class LiveUnit {
public:
    // Moves the pid into a new folder in each hierarchy. A refused write raises no error here, so
    // ready() relies on reading cgroup.procs back and finding the pid in every one.
    LiveUnit(std::vector<fs::path> roots, pid_t pid) : roots_(std::move(roots)) {
        const std::string uid = std::to_string(::getuid());
        cgroup_ = "/user.slice/user-" + uid + ".slice/user@" + uid +
                  ".service/app.slice/app-gnome-org.example.YippPause-" +
                  std::to_string(::getpid()) + ".scope";
        for (const fs::path& root : roots_) {
            std::error_code error;
            // The leading slash must go: joining an absolute path with / would throw away root.
            fs::create_directories(root / cgroup_.substr(1), error);
            std::ofstream(root / cgroup_.substr(1) / "cgroup.procs") << pid << std::flush;
            ready_ =
                ready_ && !error &&
                readText(root / cgroup_.substr(1) / "cgroup.procs").find(std::to_string(pid)) !=
                    std::string::npos;
        }
    }
    // A cgroup that still holds processes cannot be removed, hence the order. Both the v2 and the
    // v1 thaw file are tried, as roots_ may be of either kind, and only the one that the hierarchy
    // has takes effect.
    ~LiveUnit() {
        for (const fs::path& root : roots_) {
            const fs::path folder = root / cgroup_.substr(1);
            std::ofstream(folder / "cgroup.freeze") << "0" << std::flush;
            std::ofstream(folder / "freezer.state") << "THAWED" << std::flush;
            std::istringstream pids(readText(folder / "cgroup.procs"));
            for (std::string pid; pids >> pid;)
                std::ofstream(root / "cgroup.procs") << pid << std::flush;
            std::error_code ignored;
            fs::remove(folder, ignored);
        }
    }
    LiveUnit(const LiveUnit&) = delete;
    LiveUnit& operator=(const LiveUnit&) = delete;

    bool ready() const { return ready_; }
    const std::string& cgroup() const { return cgroup_; }

private:
    std::vector<fs::path> roots_;
    std::string cgroup_;
    bool ready_ = true;
};

procfs::CgroupCpuMounts mounts() {
    return procfs::parseCgroupCpuMounts(readText("/proc/self/mountinfo"));
}

// A freezer whose hierarchy is not mounted is left unset; stopping by signal is there in either
// case.
PauseControls liveControls() {
    const auto found = mounts();
    auto signaller =
        std::make_shared<PosixSignaller>(nullptr, std::make_shared<LinuxSignalSystem>());
    PauseControls controls;
    if (found.unified) controls.unified = std::make_shared<UnifiedFreezer>(*found.unified);
    if (found.freezer) controls.v1 = std::make_shared<V1Freezer>(*found.freezer);
    controls.processes = std::make_shared<LinuxProcessHolder>(signaller);
    return controls;
}

// Keepers built over the same state folder share one journal, which is how a later one finds what
// an earlier one paused. With marked set, the freezer and the keeper's list of marks get the same
// CgroupPauseMarks, so marks written at a freeze can be looked up and cleared through the same
// object.
PauseKeeper liveKeeper(const FixtureTree& state, bool marked = false) {
    PauseControls controls = liveControls();
    const auto found = mounts();
    if (marked && found.unified && controls.unified) {
        auto marks = std::make_shared<CgroupPauseMarks>(*found.unified, ::getuid(),
                                                        CgroupPauseMarks::ownMark());
        controls.unified = std::make_shared<MarkingFreezer>(controls.unified, marks);
        controls.marks.emplace_back(PauseMethod::unifiedFreeze, marks);
    }
    return PauseKeeper(std::move(controls), PauseJournal(state.root(), ::getuid()),
                       DesktopGuard{::getpid(), std::nullopt, {}, ::getuid()});
}

class PauseLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "making cgroups needs root";
    }
};

TEST_F(PauseLive, AUnifiedUnitStopsAndRunsAgain) {
    const auto found = mounts();
    if (!found.unified) GTEST_SKIP() << "no cgroup v2 hierarchy";
    // Made before the unit and so destroyed after it: the unit can still thaw the child and move
    // it out.
    ChildProcess child = busyChild();
    ASSERT_TRUE(child.waitUntilReady());
    LiveUnit unit({*found.unified}, child.pid());
    ASSERT_TRUE(unit.ready());
    FixtureTree state;
    PauseKeeper keeper = liveKeeper(state);
    const Entity app = entityOf(child.pid(), "org.example.YippPause");

    ASSERT_EQ(keeper.pause(app, std::nullopt).kind, PauseOutcome::Kind::done);
    // The kernel's own file shows that the pause went through the cgroup and not by signal.
    EXPECT_EQ(readText(fs::path(*found.unified) / unit.cgroup().substr(1) / "cgroup.freeze"),
              "1\n");
    EXPECT_TRUE(staysStill(child.pid()));
    ASSERT_EQ(keeper.resume(app.key).kind, PauseOutcome::Kind::done);
    EXPECT_TRUE(runsAgain(child.pid()));
}

TEST_F(PauseLive, AV1FreezerUnitStopsAndRunsAgain) {
    const auto found = mounts();
    const fs::path named = "/sys/fs/cgroup/systemd";
    if (!found.freezer || !fs::exists(named / "cgroup.procs"))
        GTEST_SKIP() << "no v1 freezer and name=systemd hierarchies";
    ChildProcess child = busyChild();
    ASSERT_TRUE(child.waitUntilReady());
    // The unit is found through name=systemd, and only the v1 freezer holds it.
    LiveUnit unit({named, *found.freezer}, child.pid());
    ASSERT_TRUE(unit.ready());
    FixtureTree state;
    PauseKeeper keeper = liveKeeper(state);
    const Entity app = entityOf(child.pid(), "org.example.YippPause");

    ASSERT_EQ(keeper.pause(app, std::nullopt).kind, PauseOutcome::Kind::done);
    // Read while the app is still paused, through a second journal object over the same folder.
    // at() throws on an empty list, so a missing entry fails the test.
    EXPECT_EQ(PauseJournal(state.root(), ::getuid()).load().at(0).units.at(0).method,
              PauseMethod::v1Freezer);
    EXPECT_TRUE(staysStill(child.pid()));
    ASSERT_EQ(keeper.resume(app.key).kind, PauseOutcome::Kind::done);
    EXPECT_TRUE(runsAgain(child.pid()));
}

TEST_F(PauseLive, APlainProcessIsStoppedBySignalAndOnlyItsOwnIncarnation) {
    ChildProcess child = busyChild();
    ASSERT_TRUE(child.waitUntilReady());
    FixtureTree state;
    PauseKeeper keeper = liveKeeper(state);
    Entity stranger = entityOf(child.pid(), "someone.else");
    stranger.members[0].process.identity.startTicks += 1;  // the pid as another process had it
    // With start ticks off by one this is not the process asked for: the keeper answers gone, and
    // the child's growing CPU time confirms that it was left running.
    EXPECT_EQ(keeper.pause(stranger, std::nullopt).kind, PauseOutcome::Kind::gone);
    EXPECT_TRUE(runsAgain(child.pid()));

    const Entity app = entityOf(child.pid(), "org.example.YippPause");
    ASSERT_EQ(keeper.pause(app, std::nullopt).kind, PauseOutcome::Kind::done);
    EXPECT_TRUE(staysStill(child.pid()));
    ASSERT_EQ(keeper.resume(app.key).kind, PauseOutcome::Kind::done);
    EXPECT_TRUE(runsAgain(child.pid()));
}

TEST_F(PauseLive, TheNextStartThawsWhatAKilledDogLeftFrozen) {
    const auto found = mounts();
    if (!found.unified) GTEST_SKIP() << "no cgroup v2 hierarchy";
    ChildProcess child = busyChild();
    ASSERT_TRUE(child.waitUntilReady());
    LiveUnit unit({*found.unified}, child.pid());
    ASSERT_TRUE(unit.ready());
    FixtureTree state;
    const Entity app = entityOf(child.pid(), "org.example.YippPause");

    // A dog of its own pauses the app and is killed outright.
    ChildProcess dog([&](const std::function<void()>& ready) {
        // ready() is called only after a pause that worked, so waitUntilReady() checks the pause
        // too. The endless loop keeps the keeper in scope, so the kill ends it without its
        // destructor running.
        PauseKeeper keeper = liveKeeper(state);
        if (keeper.pause(app, std::nullopt).kind == PauseOutcome::Kind::done) ready();
        for (;;) ::pause();
    });
    ASSERT_TRUE(dog.waitUntilReady());
    ::kill(dog.pid(), SIGKILL);
    // Left unreaped, so the pid stays the dog's until the child's own cleanup.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(dog.pid()), &info, WEXITED | WNOWAIT);
    EXPECT_TRUE(staysStill(child.pid()));

    PauseKeeper next = liveKeeper(state);
    // One app resumed and the other lists empty: the journal alone was enough, with no marks in
    // use.
    EXPECT_EQ(next.resumeLeftovers(), (LeftoverResume{{app.key}, {}, {}, {}}));
    EXPECT_TRUE(runsAgain(child.pid()));
    EXPECT_FALSE(fs::exists(PauseJournal(state.root(), ::getuid()).url()));
}

// A busy app in a unit of its own, paused by a dog of its own that marks what it froze.
class MarkedPause {
public:
    // Members are set up in the order they are declared below: child, unit, state, app, dog. The
    // dog's lambda uses state and app, so it has to stay after them. Should the child not get
    // ready, -1 goes to the unit, no cgroup lists that pid and paused() is false.
    explicit MarkedPause(const std::string& unifiedRoot)
        : child(busyChild()),
          unit({unifiedRoot}, child.waitUntilReady() ? child.pid() : -1),
          app(entityOf(child.pid(), "org.example.YippPause")),
          dog([this](const std::function<void()>& ready) {
              PauseKeeper keeper = liveKeeper(state, true);
              if (keeper.pause(app, std::nullopt).kind == PauseOutcome::Kind::done) ready();
              for (;;) ::pause();
          }),
          folder(unifiedRoot + unit.cgroup()) {}

    bool paused() const { return unit.ready() && dog.waitUntilReady(); }
    // getxattr gives the value's length, or -1 if the attribute is absent, unsupported or longer
    // than these 64 bytes, so each of those reads as not marked.
    bool marked() const {
        char mark[64] = {};
        return ::getxattr(folder.c_str(), CgroupPauseMarks::attribute, mark, sizeof mark) > 0;
    }

    // Destruction runs in reverse: the dog goes first, then the unit thaws and lets go of the
    // child, and the child goes last.
    ChildProcess child;
    LiveUnit unit;
    FixtureTree state;
    Entity app;
    ChildProcess dog;
    std::string folder;  // the unit's cgroup
};

// The journal and its copy are gone, or damaged beyond use: the mark on the unit's cgroup
// still tells the next start what the killed dog froze.
TEST_F(PauseLive, WithNoJournalLeftTheMarkOnTheCgroupStillThawsIt) {
    const auto found = mounts();
    if (!found.unified) GTEST_SKIP() << "no cgroup v2 hierarchy";
    MarkedPause pause(*found.unified);
    ASSERT_TRUE(pause.paused());
    if (!pause.marked()) GTEST_SKIP() << "this cgroup file system takes no user attributes";
    ::kill(pause.dog.pid(), SIGKILL);
    // The dog has to be dead before the next keeper looks, since a running dog's mark protects its
    // unit. Unreaped, it is a zombie here, and that must count as dead.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pause.dog.pid()), &info, WEXITED | WNOWAIT);
    const PauseJournal journal(pause.state.root(), ::getuid());
    std::ofstream(journal.url()) << "garbage";
    fs::remove(journal.previousURL());
    EXPECT_TRUE(staysStill(pause.child.pid()));

    PauseKeeper next = liveKeeper(pause.state, true);
    const LeftoverResume leftovers = next.resumeLeftovers();
    EXPECT_EQ(leftovers.notes.size(), 1u) << "the damaged journal set aside";
    EXPECT_EQ(leftovers.resumed.size(), 1u);
    EXPECT_TRUE(leftovers.failures.empty());
    EXPECT_TRUE(runsAgain(pause.child.pid()));
    EXPECT_FALSE(pause.marked()) << "the mark went with the thaw";
}

// A running dog's mark makes its pause its own: a second dog neither thaws it nor drops the
// journal.
TEST_F(PauseLive, ASecondDogLeavesARunningDogsFrozenUnitAndJournalAlone) {
    const auto found = mounts();
    if (!found.unified) GTEST_SKIP() << "no cgroup v2 hierarchy";
    MarkedPause pause(*found.unified);
    ASSERT_TRUE(pause.paused());
    if (!pause.marked()) GTEST_SKIP() << "this cgroup file system takes no user attributes";

    // The dog still runs, and this keeper is built to see its mark. An empty LeftoverResume means
    // nothing resumed, no failure and no note about the journal.
    PauseKeeper second = liveKeeper(pause.state, true);
    EXPECT_EQ(second.resumeLeftovers(), LeftoverResume{});
    EXPECT_TRUE(staysStill(pause.child.pid()));
    EXPECT_TRUE(fs::exists(PauseJournal(pause.state.root(), ::getuid()).url()));
}

}  // namespace
}  // namespace yipp
