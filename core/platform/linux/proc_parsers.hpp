#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One small parser per /proc file: text in, record or nothing out. None of them throws.
namespace yipp::procfs {

// /proc/<pid>/stat
struct PidStat {
    int32_t pid = 0;
    std::string comm;  // raw bytes between the first "(" and the last ")"
    int32_t ppid = 0;
    uint32_t ttyNr = 0;      // controlling terminal's device number, 0 for none
    uint32_t flags = 0;      // PF_* flags
    uint64_t minflt = 0;     // minor page faults
    uint64_t majflt = 0;     // major page faults
    uint64_t utime = 0;      // clock ticks
    uint64_t stime = 0;      // clock ticks
    uint64_t cutime = 0;     // clock ticks of reaped children in user mode
    uint64_t cstime = 0;     // clock ticks of reaped children in kernel mode
    uint64_t starttime = 0;  // clock ticks after boot
    uint64_t rss = 0;        // resident pages of every kind
    // Where the program's code starts; 1 when the reader may not look into the process, 0
    // without memory or when the line stops short. Running another program changes it.
    uint64_t startcode = 0;

    friend bool operator==(const PidStat&, const PidStat&) = default;
};
inline constexpr uint32_t kernelThreadFlag = 0x00200000;  // PF_KTHREAD
std::optional<PidStat> parsePidStat(std::string_view text);
// Whether a tty_nr names a Unix98 pseudo-terminal (majors 136–143): a terminal window or ssh.
bool isPseudoTerminal(uint32_t ttyNr);
// The kernel cuts a process name to 15 bytes; then the executable's file name, when it starts
// with those bytes, is the full name. Otherwise the kernel's name.
std::string fullProcessName(std::string_view comm, std::string_view executablePath);

// /proc/<pid>/statm, in pages
struct PidStatm {
    uint64_t size = 0;
    uint64_t resident = 0;
    uint64_t shared = 0;  // file-backed and shmem pages; resident − shared = RssAnon

    friend bool operator==(const PidStatm&, const PidStatm&) = default;
};
std::optional<PidStatm> parsePidStatm(std::string_view text);

// The fields of /proc/<pid>/status that sampling needs.
struct PidStatus {
    std::optional<uint32_t> effectiveUID;  // second field of "Uid:"
    std::optional<uint64_t> vmSwapKiB;     // "VmSwap:", kibibytes

    friend bool operator==(const PidStatus&, const PidStatus&) = default;
};
PidStatus parsePidStatus(std::string_view text);

// /proc/meminfo, in kibibytes
struct Meminfo {
    uint64_t memTotal = 0;
    uint64_t memAvailable = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;

    friend bool operator==(const Meminfo&, const Meminfo&) = default;
};
// Needs MemTotal and MemAvailable; missing swap lines count as no swap.
std::optional<Meminfo> parseMeminfo(std::string_view text);

// /proc/pressure/memory: avg10 of the "some" and "full" lines, in percent
struct Pressure {
    double someAvg10 = 0;
    std::optional<double> fullAvg10;

    friend bool operator==(const Pressure&, const Pressure&) = default;
};
std::optional<Pressure> parsePressure(std::string_view text);

// The first line of /proc/stat, as busy and total clock ticks of all CPUs.
struct HostTicks {
    uint64_t busy = 0;
    uint64_t total = 0;

    friend bool operator==(const HostTicks&, const HostTicks&) = default;
};
std::optional<HostTicks> parseHostTicks(std::string_view text);
// "btime" of /proc/stat: the boot time in seconds since the Unix epoch.
std::optional<uint64_t> parseBootTime(std::string_view text);

// A process's start in microseconds since the Unix epoch: boot time plus its start ticks.
uint64_t startMicros(uint64_t bootTimeSeconds, uint64_t startTicks, uint64_t ticksPerSecond);
// CLK_TCK, 100 where the system does not say.
uint64_t clockTicksPerSecond();

}  // namespace yipp::procfs
