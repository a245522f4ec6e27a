/*
 * Checks the reading of CPU and disk counters per cgroup. The parser tests cover the counter files
 * and the mountinfo text that tells where each hierarchy is mounted; the source tests then hand
 * such mounts to LinuxUnitCpuSource and ask it about units. A unit is named by a prefix and a
 * path, "0::" for cgroup v2 and "cpuacct:" for v1. A counter that cannot be read gives nullopt,
 * which is kept apart from a true zero.
 */
#include "core/platform/linux/linux_unit_cpu_source.hpp"

#include <gtest/gtest.h>

#include "core/platform/linux/cgroup_cpu_parsers.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

using testing::FixtureTree;

constexpr const char* scope = "/user.slice/user-1000.slice/user@1000.service/app.slice/a.scope";

TEST(CgroupCpuParsers, ReadTheCountersOrNothing) {
    using procfs::parseCpuacctUsage;
    using procfs::parseCpuStatUsage;
    EXPECT_EQ(parseCpuStatUsage("usage_usec 1234567\nuser_usec 1000000\nsystem_usec 234567\n"),
              1234567u);
    // The last line may lack its newline, and the other keys are passed over.
    EXPECT_EQ(parseCpuStatUsage("usage_usec 12\nnr_periods 0\nthrottled_usec 0"), 12u);
    EXPECT_EQ(parseCpuStatUsage("user_usec 1000000\n"), std::nullopt);
    // A minus sign, a second number or trailing letters spoil the value: it is refused whole, not
    // read up to the bad part.
    EXPECT_EQ(parseCpuStatUsage("usage_usec -5\n"), std::nullopt);
    EXPECT_EQ(parseCpuStatUsage("usage_usec 12 34\n"), std::nullopt);
    EXPECT_EQ(parseCpuStatUsage(""), std::nullopt);
    EXPECT_EQ(parseCpuacctUsage("987654321\n"), 987654321u);
    EXPECT_EQ(parseCpuacctUsage("0"), 0u);
    EXPECT_EQ(parseCpuacctUsage("98x\n"), std::nullopt);
    EXPECT_EQ(parseCpuacctUsage("1 2\n"), std::nullopt);
    EXPECT_EQ(parseCpuacctUsage(""), std::nullopt);
}

TEST(CgroupCpuParsers, FindTheHierarchiesThatCountCpuAndTheFreezer) {
    // Expected mounts are listed in the order cgroup v2, cpuacct, freezer, blkio. The tmpfs at
    // /sys/fs/cgroup is no hierarchy and is skipped. The fourth field of a line, the root within
    // the hierarchy, has to be "/" for the mount to count. Mountinfo writes a space as octal 040,
    // which must be turned back.
    const struct {
        const char* name;
        std::string mountinfo;
        procfs::CgroupCpuMounts expected;
    } cases[] = {
        {"hybrid",
         "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
         "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup "
         "rw,cpu,cpuacct\n"
         "37 31 0:34 / /sys/fs/cgroup/freezer rw,relatime - cgroup cgroup rw,freezer\n"
         "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime shared:3 - cgroup2 cgroup2 rw\n",
         {"/sys/fs/cgroup/unified", "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/freezer",
          std::nullopt}},
        {"pure v2",
         "29 22 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw,nsdelegate\n",
         {"/sys/fs/cgroup", std::nullopt, std::nullopt, std::nullopt}},
        {"v1 only, cpuacct on its own",
         "33 31 0:30 / /sys/fs/cgroup/cpuacct rw - cgroup cgroup rw,cpuacct\n"
         "34 31 0:31 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n",
         {std::nullopt, "/sys/fs/cgroup/cpuacct", std::nullopt, std::nullopt}},
        {"a space in the mount point",
         "29 22 0:26 / /mnt/c\\040g rw - cgroup2 none rw\n",
         {"/mnt/c g", std::nullopt, std::nullopt, std::nullopt}},
        {"a part of a hierarchy mounted elsewhere is not its root",
         "29 22 0:26 /user.slice /mnt/part rw - cgroup2 cgroup2 rw\n",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"garbage",
         "nonsense\n1 2 3\n- - -\n",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"v1 blkio beside the rest",
         "38 31 0:35 / /sys/fs/cgroup/blkio rw - cgroup cgroup rw,blkio\n"
         "41 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
         {"/sys/fs/cgroup/unified", std::nullopt, std::nullopt, "/sys/fs/cgroup/blkio"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(procfs::parseCgroupCpuMounts(c.mountinfo), c.expected);
    }
}

TEST(LinuxUnitCpuSource, ReadsEachHierarchysCounterInNanoseconds) {
    FixtureTree unified;
    FixtureTree cpuacct;
    // usage_usec is in microseconds, so 2500 becomes 2500000 ns; cpuacct.usage is in nanoseconds
    // already and passes through.
    unified.write(std::string(scope).substr(1) + "/cpu.stat", "usage_usec 2500\nuser_usec 2000\n");
    cpuacct.write(std::string(scope).substr(1) + "/cpuacct.usage", "7000000\n");
    cpuacct.write("broken.scope/cpuacct.usage", "lots\n");
    LinuxUnitCpuSource source({unified.path(), cpuacct.path(), std::nullopt, std::nullopt});
    const std::string path = scope;
    EXPECT_EQ(source.cpuNanos("0::" + path), 2'500'000u);
    EXPECT_EQ(source.cpuNanos("cpuacct:" + path), 7'000'000u);
    EXPECT_EQ(source.cpuNanos("cpuacct:/broken.scope"), std::nullopt);
    EXPECT_EQ(source.cpuNanos("0::/gone.scope"), std::nullopt);
    EXPECT_EQ(source.cpuNanos("0::/"), std::nullopt) << "the root is no unit";
    EXPECT_EQ(source.cpuNanos("0::/../etc"), std::nullopt) << "never leaves the hierarchy";
    EXPECT_EQ(source.cpuNanos("blkio:" + path), std::nullopt);

    // The path that worked above gives nothing once no cpuacct mount is given; cgroup v2 is not
    // tried in its place.
    LinuxUnitCpuSource withoutV1({unified.path(), std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(withoutV1.cpuNanos("cpuacct:" + path), std::nullopt);
}

TEST(LinuxUnitCpuSource, ReadsEachHierarchysDiskCounterInBytes) {
    FixtureTree unified;
    FixtureTree blkio;
    const std::string cgroup = std::string(scope).substr(1);
    // Read and write bytes are added up over both devices: 1000 + 24000 + 0 + 5000 = 30000.
    unified.write(cgroup + "/io.stat",
                  "259:0 rbytes=1000 wbytes=24000 rios=1 wios=6 dbytes=0 dios=0\n"
                  "8:16 rbytes=0 wbytes=5000 rios=0 wios=2 dbytes=0 dios=0\n");
    // An empty io.stat means zero bytes, while a unit without that file, such as the next one, has
    // no answer.
    unified.write("quiet.scope/io.stat", "");
    unified.write("no-io-controller.scope/cpu.stat", "usage_usec 1\n");
    unified.write("broken.scope/io.stat", "259:0 rbytes=lots\n");
    blkio.write("unthrottled.scope/blkio.throttle.io_service_bytes", "Total 0\n");
    // Read plus Write is 4096 + 209715200 = 209719296. Sync and Async split the same bytes another
    // way, so adding them too would count everything twice.
    blkio.write(cgroup + "/blkio.throttle.io_service_bytes",
                "254:0 Read 4096\n254:0 Write 209715200\n254:0 Sync 209715200\n"
                "254:0 Async 4096\n254:0 Discard 0\n254:0 Total 209719296\nTotal 209719296\n");
    // With no cpuacct mount given, a "cpuacct:" unit still has its disk bytes looked up, at the
    // same path in the blkio hierarchy.
    LinuxUnitCpuSource source({unified.path(), std::nullopt, std::nullopt, blkio.path()});
    const std::string path = scope;
    EXPECT_EQ(source.diskBytes("0::" + path), 30'000u);
    EXPECT_EQ(source.diskBytes("0::/quiet.scope"), 0u) << "a unit that has done no I/O";
    EXPECT_EQ(source.diskBytes("0::/no-io-controller.scope"), std::nullopt);
    EXPECT_EQ(source.diskBytes("0::/broken.scope"), std::nullopt);
    EXPECT_EQ(source.diskBytes("cpuacct:" + path), 209'719'296u);
    EXPECT_EQ(source.diskBytes("cpuacct:/elsewhere.scope"), std::nullopt)
        << "a unit systemd did not place in the blkio hierarchy";
    EXPECT_EQ(source.diskBytes("cpuacct:/unthrottled.scope"), std::nullopt)
        << "a v1 count of nothing may only mean the kernel counts no device for it";
    EXPECT_EQ(source.diskBytes("0::/../etc"), std::nullopt) << "never leaves the hierarchy";
    // The source holds a blkio mount here, yet "blkio:" is not a prefix that a unit can be named
    // by.
    EXPECT_EQ(source.diskBytes("blkio:" + path), std::nullopt);

    LinuxUnitCpuSource withoutV1({unified.path(), std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(withoutV1.diskBytes("cpuacct:" + path), std::nullopt);
}

}  // namespace
}  // namespace yipp
