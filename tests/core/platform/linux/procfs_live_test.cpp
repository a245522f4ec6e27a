// Sampling against this machine's real /proc with real child processes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "core/platform/linux/linux_app_info_provider.hpp"
#include "core/platform/linux/linux_machine_state_source.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/sampler.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/support/child_process.hpp"

namespace yipp {
namespace {

using testing::ChildProcess;

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<RawProcess> find(const std::vector<RawProcess>& records, pid_t pid) {
    for (const RawProcess& record : records) {
        if (record.pid() == pid) return record;
    }
    return std::nullopt;
}

// The child's own CPU clock, read by the kernel apart from /proc's tick counts.
std::optional<uint64_t> cpuClockNanos(pid_t pid) {
    clockid_t clock{};
    timespec now{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &now) != 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// What the app measures for a busy child agrees with the CPU time the child really got, however
// much of a core a busy machine left it.
TEST(LiveProc, BusyChildShowsTheCPUItReallyGot) {
    ChildProcess spinner([](const auto& ready) {
        ready();
        volatile uint64_t spin = 0;
        for (;;) {
            const uint64_t next = spin + 1;
            spin = next;
        }
    });
    ASSERT_TRUE(spinner.waitUntilReady());

    // The child's clock is read just before and just after each snapshot, so the moment the
    // snapshot read the child lies between the two.
    struct Reading {
        uint64_t before = 0;  // nanoseconds of the child's CPU time
        uint64_t after = 0;
        double at = 0;  // seconds, handed to the calculator
        std::vector<RawProcess> records;
    };
    ProcfsProcessSource source;
    const auto read = [&] {
        Reading reading;
        reading.before = cpuClockNanos(spinner.pid()).value_or(0);
        reading.at = monotonicSeconds();
        reading.records = source.snapshot();
        reading.after = cpuClockNanos(spinner.pid()).value_or(0);
        return reading;
    };
    CPUCalculator calculator;
    const Reading first = read();
    calculator.samples(first.records, first.at);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Reading second = read();
    const auto samples = calculator.samples(second.records, second.at);
    ASSERT_GT(first.after, 0u);

    const auto child = std::find_if(samples.begin(), samples.end(), [&](const ProcessSample& s) {
        return s.process.pid() == spinner.pid();
    });
    ASSERT_NE(child, samples.end());
    const double elapsed = second.at - first.at;
    const auto percent = [&](double nanos) { return nanos / 1e9 / elapsed * 100; };
    // /proc counts in clock ticks, so each end may lag the true time by up to one tick.
    const double tickSlack = percent(2e9 / static_cast<double>(::sysconf(_SC_CLK_TCK)));
    const double least = percent(static_cast<double>(second.before - first.after));
    const double most = percent(static_cast<double>(second.after - first.before));
    EXPECT_GT(most, 0.0) << "the child never ran";
    EXPECT_GE(child->cpuPercent, least - tickSlack) << "really got at least " << least;
    EXPECT_LE(child->cpuPercent, most + tickSlack) << "really got at most " << most;
}

TEST(LiveProc, ChildTouching200MBReportsAtLeastThat) {
    constexpr std::size_t size = 200u << 20;
    ChildProcess holder([&](const auto& ready) {
        void* memory =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) ::_exit(1);
        std::memset(memory, 1, size);
        ready();
        for (;;) ::pause();
    });
    ASSERT_TRUE(holder.waitUntilReady());

    ProcfsProcessSource source;
    const auto record = find(source.snapshot(), holder.pid());
    ASSERT_TRUE(record);
    EXPECT_GE(record->memoryBytes, size);
}

TEST(LiveProc, DeletedExecutableKeepsItsOriginalPath) {
    testing::FixtureTree folder;
    const std::filesystem::path copy = folder.root() / "napper";
    std::filesystem::copy_file("/bin/sleep", copy);
    const std::string program = copy.string();
    ChildProcess napper([&](const auto& ready) {
        ready();
        ::execl(program.c_str(), "napper", "60", static_cast<char*>(nullptr));
    });
    ASSERT_TRUE(napper.waitUntilReady());

    // The pipe closes on exec; poll briefly until /proc shows the new program.
    const std::string exe = "/proc/" + std::to_string(napper.pid()) + "/exe";
    for (int attempt = 0; attempt < 200 && std::filesystem::read_symlink(exe) != copy; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::filesystem::remove(copy);

    ProcfsProcessSource source;
    const auto record = find(source.snapshot(), napper.pid());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, program);
    EXPECT_EQ(record->name, "napper");
}

TEST(LiveProc, TheWatchdogNeverAppearsInAnEntity) {
    auto source = std::make_shared<ProcfsProcessSource>();
    ASSERT_TRUE(find(source->snapshot(), ::getpid())) << "the raw table does hold this process";

    Sampler sampler(source,
                    AppGrouper(::getpid(), ::getuid(), std::make_shared<LinuxAppInfoProvider>()),
                    std::make_shared<LinuxMachineStateSource>());
    const Snapshot snapshot = sampler.sample(monotonicSeconds());
    EXPECT_FALSE(snapshot.entities.empty());
    for (const Entity& entity : snapshot.entities) {
        for (const ProcessSample& member : entity.members)
            EXPECT_NE(member.process.pid(), ::getpid());
        EXPECT_TRUE(entity.ownedByCurrentUser);
    }
}

TEST(LiveProc, RecordsAreAscendingWithStableIdentities) {
    ProcfsProcessSource source;
    const auto first = source.snapshot();
    const auto second = source.snapshot();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(
        std::is_sorted(first.begin(), first.end(),
                       [](const RawProcess& a, const RawProcess& b) { return a.pid() < b.pid(); }));
    const auto self = find(first, ::getpid());
    const auto selfAgain = find(second, ::getpid());
    ASSERT_TRUE(self && selfAgain);
    EXPECT_EQ(self->identity, selfAgain->identity);
    EXPECT_GE(selfAgain->cpuTimeNanos, self->cpuTimeNanos);
}

}  // namespace
}  // namespace yipp
