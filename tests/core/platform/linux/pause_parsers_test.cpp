/*
 * Feeds literal cgroup, stat and cgroup.events text to the three parsers in `procfs` and compares
 * what comes back, without reading a file. Text that names no usable unit gives an empty place, a
 * stat line without a state letter gives nothing, and a missing frozen line counts as not frozen.
 */
#include "core/platform/linux/pause_parsers.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

const std::string userManager = "/user.slice/user-1000.slice/user@1000.service";

TEST(PauseParsers, FindTheUnitAProcessSitsIn) {
    const struct {
        const char* name;
        std::string cgroup;
        // An empty value means no unit is given. In the filled cases the path ends at the unit
        // itself, so the trailing /tab is cut, and the flag is true under app.slice and false
        // under session.slice.
        UnitPlace expected;
    } cases[] = {
        {"an app scope, pure v2",
         "0::" + userManager + "/app.slice/app-gnome-firefox-7.scope\n",
         {userManager + "/app.slice/app-gnome-firefox-7.scope", true}},
        {"a child cgroup of the unit",
         "0::" + userManager + "/app.slice/app-firefox.slice/app-x@1.service/tab\n",
         {userManager + "/app.slice/app-firefox.slice/app-x@1.service", true}},
        {"hybrid: v2 shows / and name=systemd the unit",
         "1:name=systemd:" + userManager + "/app.slice/app-x-1.scope\n0::/\n",
         {userManager + "/app.slice/app-x-1.scope", true}},
        {"a session service",
         "0::" + userManager + "/session.slice/pipewire.service\n",
         {userManager + "/session.slice/pipewire.service", false}},
        {"the service manager itself", "0::" + userManager + "/init.scope\n", {}},
        {"a login session", "0::/user.slice/user-1000.slice/session-3.scope\n", {}},
        {"a system service", "0::/system.slice/sshd.service\n", {}},
        {"a climbing path", "0::" + userManager + "/app.slice/../../x.scope\n", {}},
        {"the root", "0::/\n", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(procfs::unitPlaceFromCgroup(c.cgroup), c.expected) << c.name;
    }
}

TEST(PauseParsers, ReadTheStateLetterAfterTheName) {
    // This name contains a closing parenthesis, so the letter must be sought after the last one;
    // stopping at the first would give 'b' instead of 'T'.
    EXPECT_EQ(procfs::processState("42 (a) b) T 1 42 42 0"), 'T');
    EXPECT_EQ(procfs::processState("42 (make) R 1 42"), 'R');
    EXPECT_EQ(procfs::processState("42 (make)"), std::nullopt);
    EXPECT_EQ(procfs::processState("nonsense"), std::nullopt);
}

TEST(PauseParsers, ReadWhetherACgroupIsFrozen) {
    EXPECT_TRUE(procfs::eventsSayFrozen("populated 1\nfrozen 1\n"));
    EXPECT_FALSE(procfs::eventsSayFrozen("populated 1\nfrozen 0\n"));
    EXPECT_FALSE(procfs::eventsSayFrozen("populated 1\n"));
    // The value must be exactly 1: matching only the start of the line would take 10 for frozen.
    EXPECT_FALSE(procfs::eventsSayFrozen("frozen 10\n"));
}

}  // namespace
}  // namespace yipp
