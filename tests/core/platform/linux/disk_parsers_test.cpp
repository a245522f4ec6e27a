/*
 * Feeds the disk parsers sample text in the kernel's formats and checks the sums they give. The
 * cgroup, process and pressure parsers answer bad text with nullopt, so it cannot pass for a true
 * zero, while parseDiskstats just returns no disks. Its list still holds partitions and virtual
 * devices; the linux_rules functions then decide which of them count towards the machine's total.
 */
#include "core/platform/linux/disk_parsers.hpp"

#include <gtest/gtest.h>

#include "core/platform/linux/machine_rules.hpp"
#include "core/platform/linux/proc_parsers.hpp"

namespace yipp::procfs {
namespace {

// A pure cgroup v2 machine: an app scope that read from an NVMe disk and wrote to it and to a
// USB stick; discards are counted apart.
constexpr const char* ioStatV2 =
    "259:0 rbytes=1871208448 wbytes=2412371968 rios=42113 wios=30422 dbytes=0 dios=0\n"
    "8:16 rbytes=4096 wbytes=52428800 rios=1 wios=400 dbytes=0 dios=0\n";

// A hybrid machine's v1 blkio cgroup whose process wrote 200 MiB with O_DIRECT.
constexpr const char* blkioV1 =
    "254:0 Read 0\n254:0 Write 209715200\n254:0 Sync 209715200\n254:0 Async 0\n"
    "254:0 Discard 0\n254:0 Total 209715200\nTotal 209715200\n";

// /proc/diskstats of a virtual machine with loop and zram devices, and of a laptop with
// partitions and device-mapper volumes on an NVMe disk.
constexpr const char* diskstatsVm =
    "   7       0 loop0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    " 254       0 vda 804391 44530 28870402 230612 443766 124715 263046248 1030195 0 83560 "
    "1286515 126777 168 212543960 23730 56244 1977\n"
    " 253       0 zram0 10 0 80 0 5 0 40 0 0 0 0 0 0 0 0 0 0\n";
// The same I/O shows up at several levels: the two partitions add up to the NVMe disk (20 + 1980 =
// 2000 sectors read), and dm-0 repeats the second one. The sda lines have 14 counters instead of
// 17, and both lengths must parse.
constexpr const char* diskstatsLaptop =
    " 259       0 nvme0n1 1000 0 2000 0 500 0 3000 0 0 0 0 0 0 0 0 0 0\n"
    " 259       1 nvme0n1p1 10 0 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    " 259       2 nvme0n1p2 990 0 1980 0 500 0 3000 0 0 0 0 0 0 0 0 0 0\n"
    " 252       0 dm-0 990 0 1980 0 500 0 3000 0 0 0 0 0 0 0 0 0 0\n"
    "   8       0 sda 1 0 8 0 1 0 8 0 0 0 0 0 0 0\n"
    "   8       1 sda1 1 0 8 0 1 0 8 0 0 0 0 0 0 0\n";

TEST(IoStat, SumsBytesAndOperationsOverDevices) {
    // Reads are 1871208448 + 4096 and writes 2412371968 + 52428800; the operations are 42113 + 1
    // and 30422 + 400.
    EXPECT_EQ(parseIoStat(ioStatV2), (CgroupIoStat{{1871212544, 2464800768}, 42114, 30822}));
    EXPECT_EQ(parseIoStat(""), CgroupIoStat{});  // a cgroup that has done no I/O
}

TEST(IoStat, GarbageGivesNothing) {
    // One bad field voids the whole text. A negative count must be rejected too, not wrapped into
    // a huge unsigned number.
    for (const char* text :
         {"259:0 rbytes=1 wbytes=2 rios=3\n", "259:0 rbytes=x wbytes=2 rios=3 wios=4\n",
          "rbytes=1 wbytes=2 rios=3 wios=4\n", "259 rbytes=1 wbytes=2 rios=3 wios=4\n",
          "259:0 rbytes=-1 wbytes=2 rios=3 wios=4\n", "\x01\xff garbage"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseIoStat(text), std::nullopt);
    }
}

TEST(BlkioServiceBytes, ReadsAndWritesPerDeviceSummed) {
    // Sync and Total repeat the bytes of the Write line, so adding up every line would count them
    // three times.
    EXPECT_EQ(parseBlkioServiceBytes(blkioV1), (IoBytes{0, 209715200}));
    // Reads are 10 + 1 and writes 5 + 2; the Total lines are not added.
    EXPECT_EQ(parseBlkioServiceBytes("8:0 Read 10\n8:0 Write 5\n8:0 Total 15\n"
                                     "8:16 Read 1\n8:16 Write 2\n8:16 Total 3\nTotal 18\n"),
              (IoBytes{11, 7}));
    EXPECT_EQ(parseBlkioServiceBytes("Total 0\n"), IoBytes{});  // no I/O yet
}

TEST(BlkioServiceBytes, GarbageOrNoTotalGivesNothing) {
    // The closing Total line is required even when the lines before it are well formed, so text
    // cut short is not taken for a full count.
    for (const char* text : {"", "254:0 Read 0\n254:0 Write 5\n", "254:0 Read x\nTotal 0\n",
                             "Total\n", "Total -3\n", "254:0 Write\nTotal 0\n", "garbage"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseBlkioServiceBytes(text), std::nullopt);
    }
}

TEST(PidIo, ReadAndWriteBytesOfTheBlockLayer) {
    // rchar and wchar also count bytes that never reach a disk, such as those served from the page
    // cache, so they must not end up in the result.
    EXPECT_EQ(parsePidIo("rchar: 5056748\nwchar: 463938\nsyscr: 27398\nsyscw: 89\n"
                         "read_bytes: 245760\nwrite_bytes: 901120\ncancelled_write_bytes: 0\n"),
              (IoBytes{245760, 901120}));
    EXPECT_EQ(parsePidIo("  read_bytes:\t 7 \nwrite_bytes:\t9"), (IoBytes{7, 9}))
        << "runs of blanks split the fields";
    // Both fields are needed, each with exactly one number: "2 3" is as wrong as no value.
    for (const char* text :
         {"", "read_bytes: 1\n", "read_bytes: 1\nwrite_bytes: x\n",
          "read_bytes: 1\nwrite_bytes: 2 3\n", "read_bytes: 1\nwrite_bytes:\n", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parsePidIo(text), std::nullopt);
    }
}

TEST(Diskstats, EveryWellFormedLineWithItsSectors) {
    const auto disks = parseDiskstats(diskstatsVm);
    ASSERT_EQ(disks.size(), 3u);
    EXPECT_EQ(disks[1], (DiskCounters{"vda", 28870402, 263046248}));
    // The kernel counts sectors of 512 bytes here whatever the disk's own sector size. 291916650
    // sectors make 149461324800 bytes, too many for 32 bits, hence the ull.
    EXPECT_EQ(disks[1].bytes(), (28870402ull + 263046248ull) * 512);
    // The first line has too few counters and the second a letter where the sectors read belong.
    EXPECT_TRUE(parseDiskstats("   8 1 sda1 1 2 3 4\n 8 0 sda 0 0 x 0 0 0 0 0 0 0 0 0 0 0\n"
                               "garbage\n\xff")
                    .empty());
}

TEST(Diskstats, OnlyWholePhysicalDisksCount) {
    const linux_rules::PhysicalDisks vm{"vda"};
    EXPECT_EQ(linux_rules::countedDiskBytes(parseDiskstats(diskstatsVm), vm),
              (28870402ull + 263046248ull) * 512);
    const linux_rules::PhysicalDisks laptop{"nvme0n1", "sda"};
    // nvme0n1 gives 2000 + 3000 sectors and sda 8 + 8. Adding the partitions or dm-0 would count
    // the same transfers again.
    EXPECT_EQ(linux_rules::countedDiskBytes(parseDiskstats(diskstatsLaptop), laptop),
              (5000ull + 16) * 512);
}

TEST(Diskstats, WithoutSysBlockTheNameDecides) {
    const struct {
        const char* name;
        bool counted;
    } cases[] = {{"sda", true},     {"sda1", false},      {"vda", true},     {"vdb3", false},
                 {"nvme0n1", true}, {"nvme0n1p2", false}, {"mmcblk0", true}, {"mmcblk0p1", false},
                 {"loop3", false},  {"zram0", false},     {"ram0", false},   {"dm-1", false},
                 {"md127", false},  {"xvda", true},       {"xvda1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no list of physical disks, the name's form has to do. A digit at the end marks a
        // partition of sda, vda or xvda, but nvme0n1 and mmcblk0 end in one as whole disks, and
        // there a "p" and a number mark the partition.
        EXPECT_EQ(linux_rules::isCountedDisk(c.name, std::nullopt), c.counted);
    }
}

TEST(IoPressure, TheIoFileReadsLikeTheMemoryOne) {
    EXPECT_EQ(parsePressure("some avg10=0.00 avg60=0.00 avg300=0.00 total=4951207\n"
                            "full avg10=0.00 avg60=0.00 avg300=0.00 total=3651978\n"),
              (Pressure{0, 0.0}));
    // Only the avg10 values are kept, the "some" line's first and the "full" line's second.
    EXPECT_EQ(parsePressure("some avg10=41.27 avg60=18.02 avg300=4.11 total=99120331\n"
                            "full avg10=37.90 avg60=16.55 avg300=3.80 total=90211870\n"),
              (Pressure{41.27, 37.9}));
    EXPECT_EQ(parsePressure("some avg10=garbage\n"), std::nullopt);
}

}  // namespace
}  // namespace yipp::procfs
