// A child that the kernel really kills for memory, in a memory cgroup of its own, and the
// sampling chain the app builds naming it. Needs root and a memory controller it can write to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/platform/linux/kernel_log_reader.hpp"
#include "core/platform/linux/linux_app_info_provider.hpp"
#include "core/platform/linux/linux_kill_counter_source.hpp"
#include "core/platform/linux/linux_machine_state_source.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/sampler.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t megabyte = 1u << 20;
constexpr const char* cgroupRoot = "/sys/fs/cgroup";

bool writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

// A memory cgroup limited to 50 MB without swap, on the v1 memory controller where it has a
// hierarchy of its own, else on cgroup v2. Removed again when the test ends.
class LimitedCgroup {
public:
    LimitedCgroup() {
        const fs::path v1 = fs::path(cgroupRoot) / "memory";
        const bool onV1 = fs::exists(v1 / "memory.oom_control");
        const std::string name = "yipp-oom-" + std::to_string(::getpid());
        path_ = (onV1 ? v1 : fs::path(cgroupRoot)) / name;
        std::error_code error;
        if (!fs::create_directory(path_, error)) {
            path_.clear();
            return;
        }
        const bool limited = onV1 ? writeFile(path_ / "memory.limit_in_bytes", "50M")
                                  : writeFile(path_ / "memory.max", "50M");
        if (onV1) {
            // Without this the cgroup would swap rather than kill; neither exists everywhere.
            writeFile(path_ / "memory.memsw.limit_in_bytes", "50M");
            writeFile(path_ / "memory.swappiness", "0");
        } else {
            writeFile(path_ / "memory.swap.max", "0");
        }
        if (!limited) remove();
    }
    ~LimitedCgroup() { remove(); }
    LimitedCgroup(const LimitedCgroup&) = delete;
    LimitedCgroup& operator=(const LimitedCgroup&) = delete;

    bool usable() const { return !path_.empty(); }
    bool add(pid_t pid) const { return writeFile(path_ / "cgroup.procs", std::to_string(pid)); }

private:
    void remove() {
        if (path_.empty()) return;
        // The last process may take a moment to leave after it was reaped.
        for (int attempt = 0; attempt < 100 && ::rmdir(path_.c_str()) != 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        path_.clear();
    }

    fs::path path_;
};

// A forked child named "memory-hog" that holds 20 MB, then on "go" touches 200 MB more.
class MemoryHog {
public:
    MemoryHog() {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) run(ready[1], go[0]);
        ::close(ready[1]);
        ::close(go[0]);
        readyFD_ = ready[0];
        goFD_ = go[1];
    }
    ~MemoryHog() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(readyFD_);
        ::close(goFD_);
    }
    MemoryHog(const MemoryHog&) = delete;
    MemoryHog& operator=(const MemoryHog&) = delete;

    pid_t pid() const { return pid_; }
    // Tells the child to move on and waits for its next "ready".
    bool step() const {
        const char byte = 1;
        char answer = 0;
        return ::write(goFD_, &byte, 1) == 1 && ::read(readyFD_, &answer, 1) == 1;
    }
    // Lets the child touch its 200 MB and reaps it; true when a SIGKILL ended it.
    bool killedWhileTouching() {
        const char byte = 1;
        if (::write(goFD_, &byte, 1) != 1) return false;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return false;
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    [[noreturn]] static void run(int readyFD, int goFD) {
        ::prctl(PR_SET_NAME, "memory-hog");
        char byte = 0;
        const auto touch = [](std::size_t size) {
            void* memory =
                ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) ::_exit(1);
            std::memset(memory, 1, size);
        };
        // Moved into its cgroup first, then holds a little, then asks for far more.
        if (::read(goFD, &byte, 1) != 1) ::_exit(1);
        touch(20 * megabyte);
        if (::write(readyFD, &byte, 1) != 1) ::_exit(1);
        if (::read(goFD, &byte, 1) != 1) ::_exit(1);
        touch(200 * megabyte);
        ::_exit(0);
    }

    pid_t pid_ = -1;
    int readyFD_ = -1;
    int goFD_ = -1;
};

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST(LiveOomKill, TheKernelKillsAChildAndTheSamplerNamesIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a memory cgroup";
    LimitedCgroup cgroup;
    if (!cgroup.usable()) GTEST_SKIP() << "no memory controller that can be written here";
    MemoryHog hog;
    ASSERT_GT(hog.pid(), 0);
    ASSERT_TRUE(cgroup.add(hog.pid()));
    ASSERT_TRUE(hog.step()) << "the child holds its first 20 MB";

    Sampler sampler(std::make_shared<ProcfsProcessSource>(),
                    AppGrouper(::getpid(), ::getuid(), std::make_shared<LinuxAppInfoProvider>()),
                    std::make_shared<LinuxMachineStateSource>(),
                    KillWatch(std::make_shared<LinuxKillCounterSource>()));
    sampler.sample(monotonicSeconds());
    for (const KillReport& kill : sampler.sample(monotonicSeconds()).kills)
        EXPECT_NE(kill.displayName, "memory-hog") << "nothing was killed yet";

    ASSERT_TRUE(hog.killedWhileTouching()) << "the kernel's OOM killer ends the child";
    const std::vector<KillReport> kills = sampler.sample(monotonicSeconds()).kills;

    const auto named = std::find_if(kills.begin(), kills.end(), [](const KillReport& kill) {
        return kill.displayName == "memory-hog";
    });
    std::string told;
    for (const KillReport& kill : kills)
        told += "[" + kill.displayName + " x" + std::to_string(kill.count) + "]";
    ASSERT_NE(named, kills.end()) << "reports: " << told;
    EXPECT_EQ(named->cause, KillCause::kernel);
    EXPECT_EQ(named->count, 1u);
    EXPECT_GE(named->memoryBytes, 20 * megabyte) << "its last known size";
    ASSERT_TRUE(named->unit);
    EXPECT_TRUE(named->unit->ends_with("/yipp-oom-" + std::to_string(::getpid()))) << *named->unit;
}

// Another app of the same cgroup ends normally in the same tick as the one killed: its timing
// never makes it the victim.
TEST(LiveOomKill, ANormalExitBesideTheKillIsNeverNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a memory cgroup";
    LimitedCgroup cgroup;
    if (!cgroup.usable()) GTEST_SKIP() << "no memory controller that can be written here";
    // Another program, so that it is an app of its own: a shell that ends when its input does.
    int exitPipe[2];
    ASSERT_EQ(::pipe(exitPipe), 0);
    const pid_t innocent = ::fork();
    if (innocent == 0) {
        ::dup2(exitPipe[0], STDIN_FILENO);
        ::close(exitPipe[1]);
        ::execl("/bin/sh", "sh", "-c", "read y", static_cast<char*>(nullptr));
        ::_exit(1);
    }
    ::close(exitPipe[0]);
    ASSERT_GT(innocent, 0);
    ASSERT_TRUE(cgroup.add(innocent));
    MemoryHog hog;
    ASSERT_TRUE(cgroup.add(hog.pid()));
    ASSERT_TRUE(hog.step());

    Sampler sampler(std::make_shared<ProcfsProcessSource>(),
                    AppGrouper(::getpid(), ::getuid(), std::make_shared<LinuxAppInfoProvider>()),
                    std::make_shared<LinuxMachineStateSource>(),
                    KillWatch(std::make_shared<LinuxKillCounterSource>()));
    sampler.sample(monotonicSeconds());
    sampler.sample(monotonicSeconds());

    // Between two ticks the hog grows into the limit and the shell exits by itself (its input
    // ends only once the hog, which shares the pipe, is gone).
    ASSERT_TRUE(hog.killedWhileTouching());
    ::close(exitPipe[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(innocent, &status, 0), innocent);
    EXPECT_TRUE(WIFEXITED(status));
    const std::vector<KillReport> kills = sampler.sample(monotonicSeconds()).kills;

    ASSERT_FALSE(kills.empty());
    for (const KillReport& kill : kills) EXPECT_NE(kill.displayName, "sh");
    // Where the kernel's log can be read, it names the one it killed.
    if (KernelLogReader("/dev/kmsg").isOpen()) {
        EXPECT_TRUE(std::any_of(kills.begin(), kills.end(), [](const KillReport& kill) {
            return kill.displayName == "memory-hog";
        }));
    }
}

}  // namespace
}  // namespace yipp
