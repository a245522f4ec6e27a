// Work done in short-lived processes, measured on this machine's real /proc and cgroups: a shell
// that runs one 0.4 s busy child after another, in an app unit and under a plain parent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "core/platform/linux/cgroup_cpu_parsers.hpp"
#include "core/platform/linux/desktop_entry_index.hpp"
#include "core/platform/linux/linux_app_info_provider.hpp"
#include "core/platform/linux/linux_unit_cpu_source.hpp"
#include "core/platform/linux/proc_parsers.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/sampler.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/fake_machine_state_source.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

// The app id is this run's own: the sampler reads every process of the user, and a copy of this
// test running elsewhere on the machine must not join the app.
const std::string appID = "org.example.YippShortJobsRun" + std::to_string(::getpid());
constexpr int windowTicks = 5;  // one second apart
// One busy child after another, each stopped after 0.4 s.
constexpr const char* busyLoop = "timeout --foreground 0.4 /usr/bin/dash -c 'while :; do :; done'";

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The same app scope in each of the given hierarchies, as a desktop session makes it; removed
// with every folder made for it when this goes out of scope (its processes first).
class UnitScope {
public:
    explicit UnitScope(const std::vector<fs::path>& roots) {
        const std::string uid = std::to_string(::getuid());
        relative_ = fs::path("user.slice") / ("user-" + uid + ".slice") /
                    ("user@" + uid + ".service") / "app.slice" /
                    ("app-gnome-" + appID + "-" + std::to_string(::getpid()) + ".scope");
        for (const fs::path& root : roots) {
            if (!fs::exists(root / "cgroup.procs") || !make(root)) {
                roots_.clear();
                return;
            }
            roots_.push_back(root);
        }
    }
    ~UnitScope() {
        for (const fs::path& root : roots_) {
            for (const std::string& pid : procs(root / relative_)) {
                std::ofstream(root / "cgroup.procs") << pid << std::flush;
            }
        }
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
            std::error_code ignored;
            fs::remove(*folder, ignored);  // a folder still in use by others stays
        }
    }
    UnitScope(const UnitScope&) = delete;
    UnitScope& operator=(const UnitScope&) = delete;

    bool ready() const { return !roots_.empty(); }
    std::vector<fs::path> procsFiles() const {
        std::vector<fs::path> files;
        for (const fs::path& root : roots_) files.push_back(root / relative_ / "cgroup.procs");
        return files;
    }
    fs::path folderIn(const fs::path& root) const { return root / relative_; }
    // Waits, up to a generous deadline, until `pid` is listed in the scope of every hierarchy.
    bool waitForMember(pid_t pid) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto listed = [&] {
            for (const fs::path& root : roots_) {
                const auto pids = procs(root / relative_);
                if (std::find(pids.begin(), pids.end(), std::to_string(pid)) == pids.end())
                    return false;
            }
            return true;
        };
        while (!listed()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    static std::vector<std::string> procs(const fs::path& folder) {
        std::vector<std::string> pids;
        std::istringstream text(readText(folder / "cgroup.procs"));
        for (std::string pid; text >> pid;) pids.push_back(pid);
        return pids;
    }
    bool make(const fs::path& root) {
        fs::path folder = root;
        for (const fs::path& part : relative_) {
            folder /= part;
            std::error_code error;
            if (fs::exists(folder, error)) continue;
            if (!fs::create_directory(folder, error)) return false;
            made_.push_back(folder);
        }
        return true;
    }

    fs::path relative_;
    std::vector<fs::path> roots_;
    std::vector<fs::path> made_;
};

// A shell running `script`, in a process group of its own, which goes whole when this goes out
// of scope. It joins the given cgroups itself before it starts, so none of its work is missed.
class ShellLoop {
public:
    ShellLoop(const std::string& shell, const std::string& script,
              const std::vector<fs::path>& cgroups = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            for (const fs::path& procs : cgroups) std::ofstream(procs) << ::getpid() << std::flush;
            ::dup2(fds[0], STDIN_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(shell.c_str(), "loop", "-c", script.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(fds[0]);
        go_ = fds[1];
    }
    ~ShellLoop() {
        if (go_ >= 0) ::close(go_);
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ShellLoop(const ShellLoop&) = delete;
    ShellLoop& operator=(const ShellLoop&) = delete;

    pid_t pid() const { return pid_; }
    // Lets a script that starts with `read go` begin.
    void go() const { (void)!::write(go_, "go\n", 3); }

private:
    pid_t pid_ = -1;
    int go_ = -1;
};

// Its own and its reaped children's CPU, in seconds, from its stat line.
double treeSeconds(pid_t pid) {
    const auto stat = procfs::parsePidStat(readText("/proc/" + std::to_string(pid) + "/stat"));
    if (!stat) return 0;
    return static_cast<double>(stat->utime + stat->stime + stat->cutime + stat->cstime) /
           static_cast<double>(procfs::clockTicksPerSecond());
}

std::shared_ptr<LinuxAppInfoProvider> providerFor(const testing::FixtureTree& dataHome) {
    const std::map<std::string, std::string> environment = {{"XDG_DATA_HOME", dataHome.path()},
                                                            {"XDG_DATA_DIRS", "/nonexistent"}};
    return std::make_shared<LinuxAppInfoProvider>(DesktopEntryIndex::fromEnvironment(
        [environment](const char* name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            if (found == environment.end()) return std::nullopt;
            return found->second;
        }));
}

// Ticks a sampler once a second; `observe` gets each tick's entities and its length.
class Ticker {
public:
    explicit Ticker(std::shared_ptr<AppInfoProvider> apps)
        : sampler_(std::make_shared<ProcfsProcessSource>(),
                   AppGrouper(::getpid(), ::getuid(), std::move(apps)),
                   std::make_shared<testing::FakeMachineStateSource>(), std::nullopt,
                   LinuxUnitCpuSource::fromMountTable()) {}

    void first() {
        last_ = monotonicSeconds();
        sampler_.sample(last_);
    }
    template <typename Observe>
    void tick(Observe observe) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = monotonicSeconds();
        const Snapshot snapshot = sampler_.sample(now);
        observe(snapshot.entities, now - last_);
        last_ = now;
    }

private:
    Sampler sampler_;
    double last_ = 0;
};

struct Layout {
    const char* name;
    bool unified;  // else the v1 cpuacct hierarchy holds the counter, name=systemd the app id
};

class LiveShortJobs : public ::testing::TestWithParam<Layout> {};

TEST_P(LiveShortJobs, AnAppUnitIsSeenAtWhatItsCgroupCounted) {
    if (!fs::exists("/usr/bin/timeout")) GTEST_SKIP() << "timeout is not installed";
    const auto mounts = procfs::parseCgroupCpuMounts(readText("/proc/self/mountinfo"));
    std::vector<fs::path> roots;
    fs::path counterFolder;
    if (GetParam().unified) {
        if (!mounts.unified) GTEST_SKIP() << "no cgroup v2 hierarchy";
        roots = {*mounts.unified};
    } else {
        if (!mounts.cpuacct || !fs::exists("/sys/fs/cgroup/systemd/cgroup.procs"))
            GTEST_SKIP() << "no v1 cpuacct and name=systemd hierarchies";
        roots = {*mounts.cpuacct, "/sys/fs/cgroup/systemd"};
    }
    UnitScope scope(roots);
    if (!scope.ready()) GTEST_SKIP() << "the cgroup hierarchy cannot be written here";
    const auto counter = [&] {
        const fs::path folder = scope.folderIn(roots[0]);
        if (GetParam().unified)
            return static_cast<double>(
                       procfs::parseCpuStatUsage(readText(folder / "cpu.stat")).value_or(0)) /
                   1e6;
        return static_cast<double>(
                   procfs::parseCpuacctUsage(readText(folder / "cpuacct.usage")).value_or(0)) /
               1e9;
    };
    testing::FixtureTree dataHome;
    dataHome.write(std::string("applications/") + appID + ".desktop",
                   "[Desktop Entry]\nType=Application\nName=Short Jobs\nExec=loop\n");

    const ShellLoop loop("/usr/bin/dash",
                         std::string("read go; while :; do ") + busyLoop + "; done",
                         scope.procsFiles());
    ASSERT_GT(loop.pid(), 0);
    // The first tick must already see the unit: a tick without a reading before it credits
    // nothing, while the counter below would count that tick's work.
    ASSERT_TRUE(scope.waitForMember(loop.pid()));
    Ticker ticker(providerFor(dataHome));
    ticker.first();
    const double start = counter();
    loop.go();
    double seen = 0;  // CPU seconds
    double finished = 0;
    for (int tick = 0; tick < windowTicks; ++tick) {
        ticker.tick([&](const std::vector<Entity>& entities, double elapsed) {
            for (const Entity& entity : entities) {
                if (entity.key != EntityKey::app(appID + ".desktop")) continue;
                seen += entity.cpuPercent / 100 * elapsed;
                finished += entity.finishedCpuPercent / 100 * elapsed;
            }
        });
    }
    const double counted = counter() - start;
    EXPECT_GT(counted, 0.2) << "the loop kept a core busy for 5 s, however crowded";
    EXPECT_NEAR(seen, counted, 0.1 * counted) << "finished: " << finished;
    EXPECT_GT(finished, 0.25 * counted) << "most of the work was done by processes that ended";
}

INSTANTIATE_TEST_SUITE_P(Layouts, LiveShortJobs,
                         ::testing::Values(Layout{"CgroupV2", true}, Layout{"CpuacctV1", false}),
                         [](const auto& param) { return std::string(param.param.name); });

// Outside any unit the parent's reaped-children time tells: six 0.4 s children in a row, each
// seen alive or not, add up to what the parent's stat line says they used.
TEST(LiveShortJobs, APlainParentGetsTheTimeOfChildrenThatEnded) {
    if (!fs::exists("/usr/bin/timeout")) GTEST_SKIP() << "timeout is not installed";
    testing::FixtureTree programs;
    const fs::path shell = programs.root() / "yipp-short-jobs";
    fs::copy_file("/usr/bin/dash", shell);
    fs::permissions(shell, fs::perms::owner_all);
    const fs::path done = programs.root() / "done";
    const std::string script = std::string("read go; i=0; while [ $i -lt 6 ]; do ") + busyLoop +
                               "; i=$((i + 1)); done; : > " + done.string() + "; sleep 60";
    const ShellLoop loop(shell.string(), script);
    ASSERT_GT(loop.pid(), 0);

    Ticker ticker(nullptr);
    ticker.first();
    const double start = treeSeconds(loop.pid());
    loop.go();
    double parent = 0;    // CPU seconds of the parent's entity
    double finished = 0;  // of which for processes that ended
    double children = 0;  // the per-process figures of its children and grandchildren
    const auto observe = [&](const std::vector<Entity>& entities, double elapsed) {
        std::unordered_set<int32_t> line = {loop.pid()};
        for (int generation = 0; generation < 2; ++generation) {
            for (const Entity& entity : entities)
                for (const ProcessSample& member : entity.members)
                    if (line.contains(member.process.ppid)) line.insert(member.process.pid());
        }
        for (const Entity& entity : entities) {
            if (entity.key == EntityKey::process(shell.string())) {
                parent += entity.cpuPercent / 100 * elapsed;
                finished += entity.finishedCpuPercent / 100 * elapsed;
                continue;
            }
            for (const ProcessSample& member : entity.members)
                if (line.contains(member.process.pid()))
                    children += member.cpuPercent / 100 * elapsed;
        }
    };
    for (int tick = 0; tick < 3 * windowTicks && (tick < windowTicks || !fs::exists(done)); ++tick)
        ticker.tick(observe);
    ASSERT_TRUE(fs::exists(done)) << "the children did not finish in time";
    ticker.tick(observe);

    const double used = treeSeconds(loop.pid()) - start;
    EXPECT_GT(used, 0.1) << "the children ran, however crowded the machine";
    EXPECT_NEAR(parent + children, used, 0.1 * used)
        << "parent " << parent << " (finished " << finished << "), children " << children;
    EXPECT_GT(finished, 0.25 * used) << "the parent's entity gets what its children's last "
                                        "readings did not show";
}

}  // namespace
}  // namespace yipp
