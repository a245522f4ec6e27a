#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yipp {

// Field 22 of /proc/<pid>/stat: the start in clock ticks after boot. The name before it may
// hold spaces and ')', so fields are counted from the last ')'.
std::optional<uint64_t> parseStartTicks(std::string_view statText);

// The "btime" line of /proc/stat: boot time in seconds since the Unix epoch.
std::optional<uint64_t> parseBootTime(std::string_view procStatText);

// Boot time plus start ticks, in microseconds since the Unix epoch; none without a tick rate.
std::optional<uint64_t> startMicros(uint64_t bootTimeSeconds, uint64_t startTicks,
                                    int64_t ticksPerSecond);

// Reads when the process now holding a pid started, the same way the process table does.
class ProcessStartReader {
public:
    explicit ProcessStartReader(std::string procRoot = "/proc");

    // None when the pid has no process or a file cannot be read or parsed.
    std::optional<uint64_t> startMicros(int32_t pid) const;

private:
    std::string procRoot_;
};

}  // namespace yipp
