#include "core/platform/linux/process_start_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "core/actions/posix_signaller.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/fake_signal_system.hpp"

namespace yipp {
namespace {

std::string statLine(int pid, uint64_t startTicks) {
    return std::to_string(pid) + " (a) b) S 1 1 1 0 -1 4194560 100 0 0 0 3 4 0 0 20 0 1 0 " +
           std::to_string(startTicks) + " 1234 56\n";
}

void writeBootTime(const testing::FixtureTree& proc, uint64_t seconds) {
    proc.write("stat", "cpu  1 1 1 1 1 1 1 1 0 0\nbtime " + std::to_string(seconds) + "\n");
}

// Answers start ticks from a fixture /proc and signals nothing for real.
class FixtureSignalSystem : public testing::FakeSignalSystem {
public:
    explicit FixtureSignalSystem(const std::string& procRoot) : reader_(procRoot) {}
    std::optional<uint64_t> startTicks(int32_t pid) override {
        calls.push_back("startTicks");
        return reader_.startTicks(pid);
    }

private:
    ProcessStartReader reader_;
};

TEST(ProcessStartReader, AgreesWithTheProcessSourceOnAFixture) {
    testing::FixtureTree proc;
    writeBootTime(proc, 1700000000);
    proc.write("42/stat", statLine(42, 5000));
    proc.write("42/statm", "10 5 1\n");
    EXPECT_EQ(ProcessStartReader(proc.path()).startTicks(42), 5000u);
    ProcfsProcessSource source(proc.path(), ::getuid());
    const ProcessIdentity identity = source.snapshot().at(0).identity;
    EXPECT_EQ(identity.startTicks, 5000u);
    EXPECT_EQ(identity.startMicros, 1'700'000'050'000'000ULL);

    proc.write("42/stat", "42 (a) S 1 1 1 0");
    EXPECT_EQ(ProcessStartReader(proc.path()).startTicks(42), std::nullopt);
    EXPECT_EQ(ProcessStartReader(proc.path()).startTicks(43), std::nullopt);
}

// The boot time in /proc/stat moves whenever the wall clock is stepped; the process the user
// saw must stay reachable, and a newcomer on its pid must stay out of reach, whatever it says.
TEST(ProcessStartReader, AClockStepNeitherHidesTheProcessNorLetsANewcomerIn) {
    testing::FixtureTree proc;
    writeBootTime(proc, 1700000000);
    proc.write("42/stat", statLine(42, 5000));
    proc.write("42/statm", "10 5 1\n");
    ProcfsProcessSource source(proc.path(), ::getuid());
    const ProcessIdentity seen = source.snapshot().at(0).identity;

    auto system = std::make_shared<FixtureSignalSystem>(proc.path());
    PosixSignaller signaller({}, system);
    for (const uint64_t bootTime : {1700000030u, 1699999000u, 1700000001u}) {
        writeBootTime(proc, bootTime);
        EXPECT_EQ(signaller.send(SIGTERM, seen), SignalResult::sent()) << bootTime;
    }
    // A new process on the same pid, exactly one second (100 ticks) later, with the boot time
    // back where it was.
    writeBootTime(proc, 1700000000);
    proc.write("42/stat", statLine(42, 5100));
    EXPECT_EQ(signaller.send(SIGKILL, seen), SignalResult::alreadyGone());
    EXPECT_EQ(std::count(system->calls.begin(), system->calls.end(), "pidfdSendSignal"), 3);
}

TEST(ProcessStartReader, OwnStartIsReadable) {
    const auto own = ProcessStartReader().startTicks(getpid());
    ASSERT_TRUE(own.has_value());
    EXPECT_GT(*own, 0u);
    EXPECT_FALSE(ProcessStartReader().startTicks(0).has_value());
    EXPECT_FALSE(ProcessStartReader("/nonexistent").startTicks(getpid()).has_value());
}

}  // namespace
}  // namespace yipp
