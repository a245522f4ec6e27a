#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/linux/disk_parsers.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/sampler.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/fake_app_info_provider.hpp"
#include "tests/fakes/fake_machine_state_source.hpp"
#include "tests/support/child_process.hpp"

namespace yipp {
namespace {

constexpr std::size_t writtenBytes = 32u * 1024 * 1024;

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What the kernel says the process read and wrote to storage, read apart from the sampler.
uint64_t ioBytesOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/io");
    std::stringstream text;
    text << file.rdbuf();
    const auto io = procfs::parsePidIo(text.str());
    return io ? io->total() : 0;
}

// Writes `writtenBytes` to `path` and waits for them to reach the disk. Small blocks keep the
// writer on the CPU for some clock ticks, as any real writer is: the tick reads the io file of
// a process only when its CPU time moved.
void writeAndSync(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::vector<char> block(512, 'x');
    for (std::size_t done = 0; fd >= 0 && done < writtenBytes; done += block.size()) {
        if (::write(fd, block.data(), block.size()) < 0) break;
    }
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A process outside any counted unit is judged by its own io file: what the tick says it
// wrote is what the kernel counted for it (and for the other members of its entity).
TEST(LiveProcessDisk, APlainProcesssWritesAreWhatItsIoFileCounted) {
    testing::FixtureTree folder;
    const std::string path = (folder.root() / "written").string();
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    testing::ChildProcess writer([&](const auto& ready) {
        ready();
        char byte = 0;
        if (::read(go[0], &byte, 1) == 1) writeAndSync(path);
        ready();
        for (;;) ::pause();
    });
    ASSERT_TRUE(writer.waitUntilReady());
    if (::access(("/proc/" + std::to_string(writer.pid()) + "/io").c_str(), R_OK) != 0)
        GTEST_SKIP() << "this kernel keeps no per-process I/O counters";

    Sampler sampler(
        std::make_shared<ProcfsProcessSource>(),
        AppGrouper(::getpid(), ::getuid(), std::make_shared<testing::FakeAppInfoProvider>()),
        std::make_shared<testing::FakeMachineStateSource>());
    const auto entityOf = [&](const Snapshot& snapshot) -> const Entity* {
        for (const Entity& entity : snapshot.entities) {
            for (const ProcessSample& member : entity.members) {
                if (member.process.identity.pid == writer.pid()) return &entity;
            }
        }
        return nullptr;
    };
    const double start = monotonicSeconds();
    const Snapshot before = sampler.sample(start);
    const Entity* seen = entityOf(before);
    ASSERT_NE(seen, nullptr);
    std::unordered_map<pid_t, uint64_t> counted;
    for (const ProcessSample& member : seen->members) {
        counted[member.process.identity.pid] = ioBytesOf(member.process.identity.pid);
    }

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_TRUE(writer.waitUntilReady());
    uint64_t expected = 0;
    for (auto& [pid, bytes] : counted) expected += ioBytesOf(pid) - bytes;
    const double end = monotonicSeconds();
    const Snapshot after = sampler.sample(end);
    const Entity* written = entityOf(after);
    ASSERT_NE(written, nullptr);

    EXPECT_GE(expected, writtenBytes / 2) << "the kernel counted the writes";
    const double sampled = written->diskBytesPerSecond * (end - start);
    EXPECT_NEAR(sampled, static_cast<double>(expected), 0.1 * static_cast<double>(expected));
    ::close(go[0]);
    ::close(go[1]);
}

}  // namespace
}  // namespace yipp
