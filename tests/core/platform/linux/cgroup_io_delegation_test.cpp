/*
 * Checks that io counts as delegated only when it stands as a whole word in the user manager's own
 * cgroup.controllers. namesController is tried on plain text first, then CgroupIoDelegation reads
 * files from a fixture tree that takes the place of the cgroup mount.
 */
#include "core/platform/linux/cgroup_io_delegation.hpp"

#include <gtest/gtest.h>

#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

TEST(NamesController, MatchesWholeNamesOnly) {
    struct Case {
        const char* text;
        bool io;
    };
    // The name may come first, in the middle or last, with or without a line end. A plain
    // substring search would wrongly accept "iox".
    const Case cases[] = {
        {"cpuset cpu io memory hugetlb pids rdma misc\n", true},
        {"io\n", true},
        {"cpu io", true},
        {"cpuset cpu memory pids\n", false},
        {"hugetlb\n", false},  // a hybrid machine's v2 hierarchy
        {"cpu iox ioi\n", false},
        {"", false},
        {"\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(namesController(c.text, "io"), c.io) << c.text;
}

TEST(CgroupIoDelegation, ReadsTheUserManagersOwnControllers) {
    struct Case {
        const char* name;
        std::optional<std::string> controllers;  // none: the file is missing
        bool delegated;
    };
    const Case cases[] = {
        {"systemd's default delegation", "cpu io memory pids\n", true},
        {"io left out of DelegateControllers", "cpu memory pids\n", false},
        {"nothing delegated", "", false},
        {"no user manager in the v2 hierarchy", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so the case without a file cannot find one written earlier.
        testing::FixtureTree tree;
        // The slice above lists io too: only the manager's own file counts.
        tree.write("user.slice/user-1000.slice/cgroup.controllers", "cpu io memory pids\n");
        if (c.controllers) {
            tree.write("user.slice/user-1000.slice/user@1000.service/cgroup.controllers",
                       *c.controllers);
        }
        EXPECT_EQ(CgroupIoDelegation(tree.path(), 1000).ioDelegated(), c.delegated);
    }
}

TEST(CgroupIoDelegation, ReadsAgainEachTime) {
    testing::FixtureTree tree;
    const std::string file = "user.slice/user-1000.slice/user@1000.service/cgroup.controllers";
    tree.write(file, "cpu memory\n");
    // Made once and kept over the rewrite: a reader that stored its first answer would still say
    // no.
    CgroupIoDelegation reader(tree.path(), 1000);
    EXPECT_FALSE(reader.ioDelegated());
    tree.write(file, "cpu io memory\n");
    EXPECT_TRUE(reader.ioDelegated());
}

TEST(CgroupIoDelegation, NamesTheManagersCgroup) {
    // Starts with a slash, so it can be appended straight to the mount's path.
    EXPECT_EQ(CgroupIoDelegation::managerCgroup(1000),
              "/user.slice/user-1000.slice/user@1000.service");
}

}  // namespace
}  // namespace yipp
