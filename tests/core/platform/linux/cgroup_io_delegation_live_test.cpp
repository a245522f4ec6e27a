#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/linux/cgroup_io_delegation.hpp"
#include "core/platform/linux/linux_unit_cpu_source.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// This machine's answer agrees with what the kernel lists for its user manager, and says no
// where the v2 hierarchy has no io controller at all (a hybrid machine's).
TEST(LiveIoDelegation, AgreesWithThisMachinesCgroups) {
    const auto unified = LinuxUnitCpuSource::mountsFromTable().unified;
    if (!unified) GTEST_SKIP() << "no cgroup v2 hierarchy";
    const uint32_t uid = ::getuid();
    const fs::path manager =
        fs::path(*unified + CgroupIoDelegation::managerCgroup(uid)) / "cgroup.controllers";
    const bool delegated = CgroupIoDelegation(*unified, uid).ioDelegated();
    EXPECT_EQ(delegated, fs::exists(manager) && namesController(readText(manager), "io"));
    if (!namesController(readText(fs::path(*unified) / "cgroup.controllers"), "io")) {
        EXPECT_FALSE(delegated);
    }
}

// A real cgroup tree shaped like a user manager's, under a throwaway cgroup; removed at the end.
class ManagerShapedCgroups {
public:
    ManagerShapedCgroups(const fs::path& unified, uint32_t uid)
        : top_(unified / ("yipp-live-io-" + std::to_string(::getpid()))) {
        fs::path folder = top_;
        folders_.push_back(folder);
        const std::string user = std::to_string(uid);
        for (const std::string& part :
             {std::string("user.slice"), "user-" + user + ".slice", "user@" + user + ".service"}) {
            folder /= part;
            folders_.push_back(folder);
        }
        std::error_code failed;
        for (const fs::path& each : folders_) {
            if (!fs::create_directory(each, failed) && failed) return;
        }
        ready_ = true;
    }
    ~ManagerShapedCgroups() {
        std::error_code ignored;
        for (auto each = folders_.rbegin(); each != folders_.rend(); ++each)
            fs::remove(*each, ignored);
    }
    bool ready() const { return ready_; }
    const fs::path& top() const { return top_; }
    const fs::path& manager() const { return folders_.back(); }
    // The cgroups above the manager's, whose subtree_control passes controllers down to it.
    std::vector<fs::path> above() const { return {folders_.begin(), folders_.end() - 1}; }

private:
    fs::path top_;
    std::vector<fs::path> folders_;
    bool ready_ = false;
};

bool enable(const fs::path& cgroup, const std::string& controller) {
    std::ofstream file(cgroup / "cgroup.subtree_control");
    file << "+" << controller;
    file.flush();
    return static_cast<bool>(file);
}

// The kernel's own cgroup.controllers of a fresh cgroup: io shows only once every cgroup above
// enables it for its children, and only where the machine's root offers it to be enabled.
TEST(LiveIoDelegation, ReadsTheKernelsListForAFreshManagerCgroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make cgroups";
    const auto unified = LinuxUnitCpuSource::mountsFromTable().unified;
    if (!unified) GTEST_SKIP() << "no cgroup v2 hierarchy";
    ManagerShapedCgroups cgroups(*unified, 1000);
    if (!cgroups.ready()) GTEST_SKIP() << "the v2 hierarchy cannot be written here";
    ASSERT_TRUE(fs::exists(cgroups.manager() / "cgroup.controllers")) << "the kernel's own file";
    CgroupIoDelegation reader(cgroups.top().string(), 1000);
    const std::string rootEnables = readText(fs::path(*unified) / "cgroup.subtree_control");
    if (!namesController(rootEnables, "io")) {
        EXPECT_FALSE(reader.ioDelegated()) << "no io below the root here";
        return;
    }
    EXPECT_FALSE(reader.ioDelegated()) << "nothing enabled below the top yet";
    for (const fs::path& cgroup : cgroups.above()) ASSERT_TRUE(enable(cgroup, "io")) << cgroup;
    EXPECT_TRUE(reader.ioDelegated());
}

}  // namespace
}  // namespace yipp
