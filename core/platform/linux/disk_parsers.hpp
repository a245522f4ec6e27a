#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The disk counters of the kernel: per cgroup, per process and per block device. Text in, value
// or nothing out; none of them throws.
namespace yipp::procfs {

// Bytes read and written, summed over every device.
struct IoBytes {
    uint64_t read = 0;
    uint64_t written = 0;

    uint64_t total() const { return read + written; }

    friend bool operator==(const IoBytes&, const IoBytes&) = default;
};

// A cgroup v2 io.stat, summed over its devices. A cgroup that has done no I/O has an empty file.
struct CgroupIoStat {
    IoBytes bytes;        // "rbytes", "wbytes"
    uint64_t reads = 0;   // "rios"
    uint64_t writes = 0;  // "wios"

    friend bool operator==(const CgroupIoStat&, const CgroupIoStat&) = default;
};
std::optional<CgroupIoStat> parseIoStat(std::string_view text);

// A cgroup v1 blkio.throttle.io_service_bytes: "major:minor Read n" lines per device, then the
// "Total n" line, which even a cgroup without I/O has.
std::optional<IoBytes> parseBlkioServiceBytes(std::string_view text);

// /proc/<pid>/io: "read_bytes" and "write_bytes", what reached the block layer.
std::optional<IoBytes> parsePidIo(std::string_view text);

// One line of /proc/diskstats, its sectors of 512 bytes whatever the device's own sector size.
struct DiskCounters {
    std::string name;
    uint64_t sectorsRead = 0;
    uint64_t sectorsWritten = 0;

    uint64_t bytes() const { return (sectorsRead + sectorsWritten) * 512; }

    friend bool operator==(const DiskCounters&, const DiskCounters&) = default;
};
// Every well-formed line, devices and partitions alike; odd lines are left out.
std::vector<DiskCounters> parseDiskstats(std::string_view text);

}  // namespace yipp::procfs
