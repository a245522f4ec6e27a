#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/platform/linux/cgroup_cpu_parsers.hpp"
#include "core/platform/linux/linux_unit_cpu_source.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t written = 200ull * 1024 * 1024;

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.flush();
    return static_cast<bool>(file);
}

// "major:minor" of the whole disk that holds `path`: a partition's parent where it is one.
std::string diskOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    const std::string device =
        std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    const fs::path block = fs::path("/sys/dev/block") / device;
    if (!fs::exists(block / "partition")) return device;
    std::string parent = readText(block / ".." / "dev");
    while (!parent.empty() && parent.back() == '\n') parent.pop_back();
    return parent;
}

// A v1 blkio cgroup standing in for an app unit's, removed when the test ends.
class BlkioScope {
public:
    explicit BlkioScope(const fs::path& root) : folder_(root / "yipp-live-disk.scope") {
        std::error_code ignored;
        ready_ = fs::create_directory(folder_, ignored) || fs::exists(folder_);
    }
    ~BlkioScope() {
        std::error_code ignored;
        fs::remove(folder_, ignored);
    }
    bool ready() const { return ready_; }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
    bool ready_ = false;
};

// dd's bytes, written with O_DIRECT so they reach the disk inside the cgroup, not later as
// writeback, are what the unit's counter grew by.
TEST(LiveUnitDisk, AV1UnitsWritesAreItsCounter) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a blkio cgroup";
    const auto mounts = procfs::parseCgroupCpuMounts(readText("/proc/self/mountinfo"));
    if (!mounts.blkio) GTEST_SKIP() << "no v1 blkio hierarchy";
    testing::FixtureTree data;
    const std::string disk = diskOf(data.root());
    if (disk.empty()) GTEST_SKIP() << "no block device under the temporary folder";
    BlkioScope scope(*mounts.blkio);
    if (!scope.ready()) GTEST_SKIP() << "the blkio hierarchy cannot be written here";
    // Recent kernels count a v1 cgroup's bytes only on a device it has a throttle rule for; a
    // rule far above any disk's speed counts without slowing anything.
    if (!writeText(scope.folder() / "blkio.throttle.write_bps_device", disk + " 1000000000000"))
        GTEST_SKIP() << "no throttle rule for " << disk;

    LinuxUnitCpuSource source(mounts);
    const std::string unit = "cpuacct:/yipp-live-disk.scope";
    // A fresh cgroup has counted nothing, which reads as no count at all.
    const uint64_t before = source.diskBytes(unit).value_or(0);
    const std::string command = "sh -c 'echo $$ > " + (scope.folder() / "cgroup.procs").string() +
                                " && exec dd if=/dev/zero of=" + (data.root() / "out").string() +
                                " bs=1M count=200 oflag=direct status=none'";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "O_DIRECT writes fail here";
    const auto after = source.diskBytes(unit);
    ASSERT_TRUE(after);
    EXPECT_NEAR(static_cast<double>(*after - before), static_cast<double>(written),
                0.1 * static_cast<double>(written));
}

}  // namespace
}  // namespace yipp
