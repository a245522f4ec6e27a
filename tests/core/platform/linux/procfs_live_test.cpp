// Sampling against this machine's real /proc with real child processes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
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

TEST(LiveProc, BusyChildShowsAboutOneCore) {
    ChildProcess spinner([](const auto& ready) {
        // Where allowed (root), a higher priority keeps other load on the machine from
        // starving the child, so it really holds one core.
        (void)::setpriority(PRIO_PROCESS, 0, -10);
        ready();
        volatile uint64_t spin = 0;
        for (;;) {
            const uint64_t next = spin + 1;
            spin = next;
        }
    });
    ASSERT_TRUE(spinner.waitUntilReady());

    ProcfsProcessSource source;
    CPUCalculator calculator;
    calculator.samples(source.snapshot(), monotonicSeconds());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto samples = calculator.samples(source.snapshot(), monotonicSeconds());

    const auto child = std::find_if(samples.begin(), samples.end(), [&](const ProcessSample& s) {
        return s.process.pid() == spinner.pid();
    });
    ASSERT_NE(child, samples.end());
    EXPECT_GT(child->cpuPercent, 70.0);
    EXPECT_LT(child->cpuPercent, 130.0);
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
