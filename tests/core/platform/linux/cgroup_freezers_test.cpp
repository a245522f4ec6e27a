/*
 * Runs the cgroup freezers and the weigher on plain files laid out like a cgroup hierarchy. The
 * test plays the kernel's part: it writes the state the kernel would report, and reads back what
 * the code wrote. An empty result means success, anything else is an error.
 */
#include "core/platform/linux/cgroup_freezers.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

using testing::FixtureTree;

const std::string unit = "/user.slice/user-0.slice/user@0.service/app.slice/app-x-1.scope";

std::string text(const FixtureTree& tree, const std::string& file) {
    // The leading slash is dropped because joining an absolute path would replace the root of the
    // tree.
    std::ifstream in(tree.root() / unit.substr(1) / file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(CgroupFreezers, TheUnifiedFreezerWritesTheFileAndWaitsForTheKernel) {
    FixtureTree root;
    root.write(unit.substr(1) + "/cgroup.freeze", "0\n");
    root.write(unit.substr(1) + "/cgroup.events", "populated 1\nfrozen 0\n");
    // No waiting time, so a freeze that is not confirmed fails at once.
    UnifiedFreezer freezer(root.path(), std::chrono::milliseconds(0));
    EXPECT_TRUE(freezer.canFreeze(unit));
    EXPECT_FALSE(freezer.canFreeze(unit + "/../../x.scope"));
    EXPECT_FALSE(freezer.canFreeze("/gone.scope"));
    // A kernel that never says "frozen 1" is a failure, not a pause.
    EXPECT_NE(freezer.freeze(unit), std::nullopt);
    // The request stays in the file after the failed freeze, which is why a caller has to thaw
    // after a failure too.
    EXPECT_EQ(text(root, "cgroup.freeze"), "1");
    root.write(unit.substr(1) + "/cgroup.events", "populated 1\nfrozen 1\n");
    EXPECT_EQ(freezer.freeze(unit), std::nullopt);
    EXPECT_TRUE(freezer.isFrozen(unit));
    // The events file still says frozen 1, so thawing does not depend on the kernel's
    // confirmation.
    EXPECT_EQ(freezer.thaw(unit), std::nullopt);
    EXPECT_EQ(text(root, "cgroup.freeze"), "0");
    EXPECT_NE(freezer.thaw("/gone.scope"), std::nullopt);
    EXPECT_FALSE(freezer.isFrozen("/gone.scope"));
}

TEST(CgroupFreezers, TheV1FreezerWaitsUntilTheStateIsFrozen) {
    FixtureTree root;
    root.write(unit.substr(1) + "/freezer.state", "THAWED\n");
    // In v1 one file takes the request and reports the state.
    V1Freezer freezer(root.path(), std::chrono::milliseconds(0));
    EXPECT_TRUE(freezer.canFreeze(unit));
    EXPECT_FALSE(freezer.isFrozen(unit));
    EXPECT_EQ(freezer.freeze(unit), std::nullopt);  // a plain file reads back what was written
    EXPECT_TRUE(freezer.isFrozen(unit));
    EXPECT_EQ(freezer.thaw(unit), std::nullopt);
    EXPECT_EQ(text(root, "freezer.state"), "THAWED");
}

TEST(CgroupFreezers, WeightsGoToTheLowestAndBack) {
    FixtureTree root;
    root.write(unit.substr(1) + "/cpu.weight", "100\n");
    root.write(unit.substr(1) + "/io.weight", "default 100\n");
    UnifiedWeigher weigher(root.path());
    ASSERT_TRUE(weigher.canWeigh(unit));
    EXPECT_EQ(weigher.setLowest(unit), std::nullopt);
    EXPECT_EQ(text(root, "cpu.weight"), "1");
    // The word default has to stay in front of the number, as it is part of the io.weight format.
    EXPECT_EQ(text(root, "io.weight"), "default 1");
    EXPECT_EQ(weigher.restore(unit), std::nullopt);
    EXPECT_EQ(text(root, "cpu.weight"), "100");
    EXPECT_EQ(text(root, "io.weight"), "default 100");
}

TEST(CgroupFreezers, AUnitWithoutIoWeightStillYieldsItsCpu) {
    FixtureTree root;
    // A weight other than the usual 100 shows that restoring brings back the former value and not
    // a fixed one.
    root.write(unit.substr(1) + "/cpu.weight", "250\n");
    UnifiedWeigher weigher(root.path());
    // The missing io.weight is no error: the CPU weight alone is enough.
    EXPECT_EQ(weigher.setLowest(unit), std::nullopt);
    EXPECT_EQ(text(root, "cpu.weight"), "1");
    EXPECT_EQ(weigher.restore(unit), std::nullopt);
    EXPECT_EQ(text(root, "cpu.weight"), "250");
}

}  // namespace
}  // namespace yipp
