/*
 * Runs KernelLogReader against a plain file and checks which OOM kills it hands out as pid and
 * name pairs. What was logged before it opened is skipped, each call gives only the kills
 * completed since the last one, and a log that cannot be opened gives none.
 */
#include "core/platform/linux/kernel_log_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

// A plain file stands in for /dev/kmsg: lines appended after the reader opened it are news.
TEST(KernelLogReader, TellsEachKillLoggedSinceItOpenedOnce) {
    testing::FixtureTree folder;
    const std::string log = folder.path() + "/kmsg";
    std::ofstream(log) << "3,1,2,-;Out of memory: Killed process 50 (old) total-vm:1kB\n";
    KernelLogReader reader(log);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_TRUE(reader.kills().empty()) << "what was logged before is no news";

    // The oom-kill summary names pid 1234 as well but must not add a second entry. The last line
    // breaks off inside "(cc", so it has to wait for its newline.
    std::ofstream(log, std::ios::app)
        << "6,3,4,-;oom-kill:constraint=CONSTRAINT_MEMCG,task_memcg=/box,task=hog,pid=1234,uid=0\n"
        << "3,4,5,-;Memory cgroup out of memory: Killed process 1234 (hog) total-vm:9kB\n"
        << " SUBSYSTEM=memory\n"
        << "6,5,6,-;usb 1-1: new device\n"
        << "3,6,7,-;Out of memory: Killed process 77 (cc";
    EXPECT_EQ(reader.kills(), (std::vector<AnnouncedKill>{{1234, "hog"}}));
    std::ofstream(log, std::ios::app) << "1) total-vm:1kB\n";
    EXPECT_EQ(reader.kills(), (std::vector<AnnouncedKill>{{77, "cc1"}})) << "a line finished later";
    EXPECT_TRUE(reader.kills().empty());
}

TEST(KernelLogReader, ALogItCannotOpenTellsNothing) {
    KernelLogReader reader("/nonexistent/kmsg");
    EXPECT_FALSE(reader.isOpen());
    EXPECT_TRUE(reader.kills().empty());
}

}  // namespace
}  // namespace yipp
