// A real app scope in this machine's cgroup hierarchy, made the way a desktop session makes one,
// with real busy children in it: the sampling chain must fold them into one app.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/platform/linux/desktop_entry_index.hpp"
#include "core/platform/linux/linux_app_info_provider.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/app_grouper.hpp"
#include "core/sampling/cpu_calculator.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/support/child_process.hpp"

extern char** environ;

namespace yipp {
namespace {

namespace fs = std::filesystem;

// The app id is this run's own: the sampler reads every process of the user, and a copy of this
// test running elsewhere on the machine must not join the app.
const std::string appID = "org.example.YippBusyLiveRun" + std::to_string(::getpid());

// An app scope below the user's service manager in the first writable hierarchy: cgroup v2, or
// the name=systemd one of a hybrid layout. Its children are moved out and it is removed, with
// every folder made for it, when this goes out of scope.
class AppScope {
public:
    AppScope() {
        const std::string uid = std::to_string(::getuid());
        const fs::path relative =
            fs::path("user.slice") / ("user-" + uid + ".slice") / ("user@" + uid + ".service") /
            "app.slice" / ("app-gnome-" + appID + "-" + std::to_string(::getpid()) + ".scope");
        for (const char* root :
             {"/sys/fs/cgroup/unified", "/sys/fs/cgroup/systemd", "/sys/fs/cgroup"}) {
            if (!fs::exists(fs::path(root) / "cgroup.procs")) continue;
            if (make(fs::path(root), relative)) return;
        }
    }
    ~AppScope() {
        if (scope_.empty()) return;
        for (const pid_t pid : moved_) release(pid);
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
            std::error_code ignored;
            fs::remove(*folder, ignored);  // a folder still in use by others stays
        }
    }
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    bool ready() const { return !scope_.empty(); }

    bool add(pid_t pid) {
        std::ofstream procs(scope_ / "cgroup.procs");
        procs << pid << std::flush;
        if (!procs) return false;
        moved_.push_back(pid);
        return true;
    }

private:
    bool make(const fs::path& root, const fs::path& relative) {
        fs::path folder = root;
        for (const fs::path& part : relative) {
            folder /= part;
            std::error_code error;
            if (fs::exists(folder, error)) continue;
            if (!fs::create_directory(folder, error)) return false;
            made_.push_back(folder);
        }
        root_ = root;
        scope_ = folder;
        return true;
    }
    void release(pid_t pid) {
        std::ofstream procs(root_ / "cgroup.procs");
        procs << pid << std::flush;
    }

    fs::path root_;
    fs::path scope_;
    std::vector<fs::path> made_;
    std::vector<pid_t> moved_;
};

// A program spinning on one core; killed and reaped when this goes out of scope.
class BusyProgram {
public:
    explicit BusyProgram(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~BusyProgram() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    BusyProgram(const BusyProgram&) = delete;
    BusyProgram& operator=(const BusyProgram&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// The far end of a fresh pseudo-terminal, or an empty name.
std::string openPseudoTerminal(int& master) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    const char* name = ::ptsname(master);
    return name ? name : "";
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST(LiveDesktopApp, ThreeBusyProgramsInOneAppScopeAreOneApp) {
    for (const char* program : {"/usr/bin/perl", "/usr/bin/mawk", "/usr/bin/dash"}) {
        if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
    }
    testing::FixtureTree dataHome;
    dataHome.write(std::string("applications/") + appID + ".desktop",
                   "[Desktop Entry]\nType=Application\nName=Busy Live\nIcon=busy-live\n"
                   "Exec=perl -e busy\n");

    // The scope outlives the children: they are reaped before it is removed.
    AppScope scope;
    if (!scope.ready()) GTEST_SKIP() << "no writable cgroup hierarchy here";
    BusyProgram perl({"/usr/bin/perl", "-e", "1 while 1"});
    BusyProgram awk({"/usr/bin/mawk", "BEGIN { for (;;) {} }"});
    BusyProgram shell({"/usr/bin/dash", "-c", "while :; do :; done"});
    for (const BusyProgram* child : {&perl, &awk, &shell}) {
        ASSERT_GT(child->pid(), 0);
        ASSERT_TRUE(scope.add(child->pid()));
    }
    // A command typed in a terminal of the app: a pseudo-terminal is its controlling terminal.
    int master = -1;
    const std::string terminal = openPseudoTerminal(master);
    ASSERT_FALSE(terminal.empty());
    testing::ChildProcess typed([&terminal](const auto& ready) {
        ::setsid();
        if (::open(terminal.c_str(), O_RDWR) < 0) ::_exit(1);  // becomes the controlling tty
        ready();
        ::execl("/usr/bin/dash", "dash", "-c", "exec sleep 60", nullptr);
        ::_exit(1);
    });
    ASSERT_TRUE(typed.waitUntilReady());
    ASSERT_TRUE(scope.add(typed.pid()));

    const std::map<std::string, std::string> environment = {{"XDG_DATA_HOME", dataHome.path()},
                                                            {"XDG_DATA_DIRS", "/nonexistent"}};
    auto provider = std::make_shared<LinuxAppInfoProvider>(DesktopEntryIndex::fromEnvironment(
        [&environment](const char* name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            if (found == environment.end()) return std::nullopt;
            return found->second;
        }));
    ProcfsProcessSource source;
    CPUCalculator calculator;
    const AppGrouper grouper(::getpid(), ::getuid(), provider);
    calculator.samples(source.snapshot(), monotonicSeconds());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto entities = grouper.group(calculator.samples(source.snapshot(), monotonicSeconds()));

    const auto app = std::find_if(entities.begin(), entities.end(), [](const Entity& entity) {
        return entity.key == EntityKey::app(appID + ".desktop");
    });
    ASSERT_NE(app, entities.end());
    EXPECT_EQ(app->displayName, "Busy Live");
    EXPECT_EQ(app->bundlePath, dataHome.path() + "/applications/" + appID + ".desktop");
    ASSERT_EQ(app->members.size(), 3u);
    EXPECT_EQ(app->mainPID, perl.pid()) << "the entry's program among members without a member "
                                           "parent";
    std::vector<std::string> names;
    for (const ProcessSample& member : app->members) names.push_back(member.process.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dash", "mawk", "perl"}));
    EXPECT_GT(app->cpuPercent, 0.0);

    // Other `sleep` processes of the same user may share its lone-process row.
    const auto typedMember = [&](const Entity& entity) -> const ProcessSample* {
        for (const ProcessSample& member : entity.members) {
            if (member.process.pid() == typed.pid()) return &member;
        }
        return nullptr;
    };
    const auto command = std::find_if(entities.begin(), entities.end(),
                                      [&](const Entity& entity) { return typedMember(entity); });
    ASSERT_NE(command, entities.end()) << "the terminal's command is sampled";
    EXPECT_FALSE(command->isApp()) << "the terminal's command is a lone process";
    const ProcessSample& member = *typedMember(*command);
    EXPECT_TRUE(member.process.onPseudoTerminal);
    EXPECT_EQ(member.process.appID, appID) << "its unit is still the app's";
    ::close(master);
}

}  // namespace
}  // namespace yipp
