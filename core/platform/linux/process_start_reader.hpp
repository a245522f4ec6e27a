#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/linux/proc_directory.hpp"

namespace yipp {

// Reads when the process now holding a pid started, the same way the process source does, so a
// signal can be checked against the incarnation the user saw.
class ProcessStartReader {
public:
    explicit ProcessStartReader(const std::string& procRoot = "/proc");

    // Microseconds since the Unix epoch; none when the pid has no process or a file is odd.
    std::optional<uint64_t> startMicros(int32_t pid) const;

private:
    ProcDirectory proc_;
    uint64_t ticksPerSecond_;
};

}  // namespace yipp
