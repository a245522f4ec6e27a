// A real small disk that fills up and a real folder that turns read-only, each then released:
// the history pauses, holds its minutes, and writes them all once the disk takes them again.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/history/history_keeper.hpp"
#include "core/history/history_store.hpp"
#include "tests/core/history/held_minutes.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

using testing::heldBark;
using testing::heldMinuteStart;

// New entities every minute, so the file grows quickly.
HistoryMinute heavyMinute(int index) {
    return testing::heldMinute(index, 40);
}

Date minute(int index) {
    return heldMinuteStart(index);
}

// A small tmpfs of its own, in a mount namespace that only one thread of the test sees, so
// the tests after it keep the machine's mounts.
class SmallDisk : public ::testing::Test {
protected:
    testing::FixtureTree folder;
    fs::path mountPoint = folder.root() / "disk";
    fs::path file = mountPoint / "yippYippCPU" / "history.sqlite3";

    // Runs `body` on a thread of its own with the disk mounted; skips where that is not allowed.
    void onTheDisk(const std::function<void()>& body) {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        fs::create_directories(mountPoint);
        std::string refused;
        std::thread([&] {
            refused = mountDisk();
            if (!refused.empty()) return;
            body();
            ::umount2(mountPoint.c_str(), MNT_DETACH);
        }).join();
        if (!refused.empty()) GTEST_SKIP() << refused;
    }

    // The thread's own mount namespace with the disk in it; what went wrong otherwise.
    std::string mountDisk() const {
        if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace: " + error();
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return "mounts cannot be made private: " + error();
        }
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=2m") != 0) {
            return "no tmpfs: " + error();
        }
        return {};
    }
    static std::string error() { return std::strerror(errno); }

    void fullDiskComesBack();
    void readOnlyFolderComesBack();

    bool remount(unsigned long flags) const {
        return ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | flags, "size=2m") == 0;
    }

    // Writes into `filler` until the disk takes no more.
    static void fill(const fs::path& filler) {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }

    std::size_t minutesStored() const {
        HistoryStore reader(file);
        if (!reader.openForReading()) return 0;
        return reader.machineMinutes(minute(-1), minute(100000)).size();
    }
    std::size_t eventsStored() const {
        HistoryStore reader(file);
        if (!reader.openForReading()) return 0;
        return reader.events(minute(-1), minute(100000)).size();
    }
};

HistoryKeeper keeperOver(const fs::path& file) {
    return HistoryKeeper([file] { return std::make_unique<HistoryStore>(file); });
}

TEST_F(SmallDisk, AFullDiskPausesHistoryUntilThereIsRoomAgain) {
    onTheDisk([&] { fullDiskComesBack(); });
}

void SmallDisk::fullDiskComesBack() {
    HistoryKeeper keeper = keeperOver(file);
    int handed = 0;
    for (; handed < 3; ++handed)
        keeper.write(heavyMinute(handed), {heldBark(handed)}, 7, minute(0));
    ASSERT_EQ(keeper.problem(), std::nullopt) << keeper.problemDetail();

    fill(mountPoint / "filler");
    while (!keeper.problem() && handed < 400) {
        keeper.write(heavyMinute(handed), {heldBark(handed)}, 7, minute(0));
        ++handed;
    }
    ASSERT_EQ(keeper.problem(), HistoryProblem::full) << keeper.problemDetail();
    for (int more = 0; more < 3; ++more, ++handed) {
        keeper.write(heavyMinute(handed), {heldBark(handed)}, 7, minute(0));
    }
    keeper.retry(minute(0));
    EXPECT_EQ(keeper.problem(), HistoryProblem::full) << "the disk is still full";
    HistoryStore starting(mountPoint / "later" / "history.sqlite3");
    EXPECT_FALSE(starting.openForWriting());
    EXPECT_EQ(starting.problem(), HistoryProblem::full) << starting.problemDetail();

    fs::remove(mountPoint / "filler");
    keeper.retry(minute(0));
    EXPECT_EQ(keeper.problem(), std::nullopt) << keeper.problemDetail();
    EXPECT_EQ(keeper.heldCount(), 0u);
    EXPECT_EQ(minutesStored(), static_cast<std::size_t>(handed));
    EXPECT_EQ(eventsStored(), static_cast<std::size_t>(handed));
}

TEST_F(SmallDisk, AReadOnlyFolderPausesHistoryUntilItCanBeWrittenAgain) {
    onTheDisk([&] { readOnlyFolderComesBack(); });
}

void SmallDisk::readOnlyFolderComesBack() {
    ASSERT_TRUE(remount(MS_RDONLY)) << std::strerror(errno);
    HistoryKeeper keeper = keeperOver(file);
    for (int index = 0; index < 3; ++index) {
        keeper.write(heavyMinute(index), {heldBark(index)}, 7, minute(0));
    }
    EXPECT_EQ(keeper.problem(), HistoryProblem::unwritable) << keeper.problemDetail();
    keeper.retry(minute(0));
    EXPECT_EQ(keeper.problem(), HistoryProblem::unwritable);

    ASSERT_TRUE(remount(0)) << std::strerror(errno);
    keeper.retry(minute(0));
    EXPECT_EQ(keeper.problem(), std::nullopt) << keeper.problemDetail();
    EXPECT_EQ(minutesStored(), 3u);
    EXPECT_EQ(eventsStored(), 3u);
}

}  // namespace
}  // namespace yipp
