#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/linux/proc_directory.hpp"

namespace yipp {

// Reads when the process now holding a pid started, as the kernel keeps it (field 22 of its
// stat line), so a signal can be checked exactly against the incarnation the user saw. The boot
// time plays no part: it moves with every step of the wall clock.
class ProcessStartReader {
public:
    explicit ProcessStartReader(const std::string& procRoot = "/proc");

    // Clock ticks after boot; none when the pid has no process or its stat line is odd.
    std::optional<uint64_t> startTicks(int32_t pid) const;

private:
    ProcDirectory proc_;
};

}  // namespace yipp
