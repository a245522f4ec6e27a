// Files read every tick stay open between reads: against fixture files and the real /proc.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "core/platform/linux/machine_files.hpp"
#include "core/platform/linux/proc_directory.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/support/child_process.hpp"

namespace yipp {
namespace {

using testing::ChildProcess;
using testing::FixtureTree;

// A kept file reads what the file holds now, not what it held when it was opened.
TEST(KeptFile, ReadsTheFilesContentsOfEachRead) {
    FixtureTree tree;
    tree.write("pressure/io", "some avg10=1.00\n");
    const ProcDirectory folder(tree.path());
    KeptFile file(folder, "pressure/io");
    std::string text;
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(text, "some avg10=1.00\n");
    tree.write("pressure/io", "some avg10=25.00 and a longer line\n");
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(text, "some avg10=25.00 and a longer line\n");
}

// The kernel's files fail to read once what they describe is gone; the kept file then looks
// for the path again rather than keep answering from a dead descriptor.
TEST(KeptFile, OfAProcessThatWentReadsNothing) {
    const ProcDirectory proc("/proc");
    std::optional<KeptFile> file;
    std::string text;
    {
        ChildProcess child([](const std::function<void()>& ready) {
            ready();
            for (;;) ::pause();
        });
        ASSERT_TRUE(child.waitUntilReady());
        file.emplace(proc, std::to_string(child.pid()) + "/stat");
        ASSERT_TRUE(file->read(text));
        EXPECT_TRUE(text.starts_with(std::to_string(child.pid()) + " ("));
    }
    EXPECT_FALSE(file->read(text)) << "the child was reaped";
    EXPECT_TRUE(text.empty());
}

// Spins until this process has used `seconds` more of CPU time, whatever the machine's load.
void spendCpu(double seconds) {
    const auto used = [] {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    const double until = used() + seconds;
    while (used() < until) {
    }
}

// A real /proc file read every tick gives fresh figures each time.
TEST(KeptFile, OfTheRealProcStatMovesWithTheMachine) {
    RootedMachineFiles files("/proc", "/sys");
    std::string first;
    std::string second;
    ASSERT_TRUE(files.readEveryTick(MachineFiles::Root::proc, "self/stat", first));
    spendCpu(0.03);
    ASSERT_TRUE(files.readEveryTick(MachineFiles::Root::proc, "self/stat", second));
    EXPECT_NE(first, second) << "the spin moved this process's CPU time";
}

// Past the bound, files are read as before; every one still reads its current contents, and a
// missing one reads as missing.
TEST(RootedMachineFiles, BeyondTheKeptBoundFilesAreStillReadFresh) {
    FixtureTree tree;
    const std::size_t count = RootedMachineFiles::keptLimit + 8;
    for (std::size_t index = 0; index < count; ++index)
        tree.write("zone" + std::to_string(index), "old");
    RootedMachineFiles files(tree.path(), tree.path());
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = "zone" + std::to_string(index);
        ASSERT_TRUE(files.readEveryTick(MachineFiles::Root::sys, name.c_str(), text));
        tree.write(name, "new " + name);
    }
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = "zone" + std::to_string(index);
        ASSERT_TRUE(files.readEveryTick(MachineFiles::Root::sys, name.c_str(), text));
        EXPECT_EQ(text, "new " + name);
    }
    EXPECT_FALSE(files.readEveryTick(MachineFiles::Root::proc, "absent", text));
}

}  // namespace
}  // namespace yipp
