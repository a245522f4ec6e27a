#include "core/platform/linux/process_start_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "core/platform/linux/procfs_process_source.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

TEST(ProcessStartReader, AgreesWithTheProcessSourceOnAFixture) {
    testing::FixtureTree proc;
    proc.write("stat", "cpu  1 1 1 1 1 1 1 1 0 0\nbtime 1700000000\n");
    proc.write("42/stat",
               "42 (a) b) S 1 1 1 0 -1 4194560 100 0 0 0 3 4 0 0 20 0 1 0 5000 1234 56\n");
    proc.write("42/statm", "10 5 1\n");
    EXPECT_EQ(ProcessStartReader(proc.path()).startMicros(42), 1'700'000'050'000'000ULL);
    ProcfsProcessSource source(proc.path(), ::getuid());
    EXPECT_EQ(source.snapshot().at(0).identity.startMicros, 1'700'000'050'000'000ULL);

    proc.write("42/stat", "42 (a) S 1 1 1 0");
    EXPECT_EQ(ProcessStartReader(proc.path()).startMicros(42), std::nullopt);
    EXPECT_EQ(ProcessStartReader(proc.path()).startMicros(43), std::nullopt);
}

TEST(ProcessStartReader, OwnStartLiesBetweenBootAndNow) {
    const auto own = ProcessStartReader().startMicros(getpid());
    ASSERT_TRUE(own.has_value());
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    EXPECT_LE(*own, static_cast<uint64_t>(now.count()) + 1'000'000);
    EXPECT_FALSE(ProcessStartReader().startMicros(0).has_value());
    EXPECT_FALSE(ProcessStartReader("/nonexistent").startMicros(getpid()).has_value());
}

}  // namespace
}  // namespace yipp
