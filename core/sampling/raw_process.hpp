#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/sampling/process_identity.hpp"

namespace yipp {

// One process as read in one tick.
struct RawProcess {
    ProcessIdentity identity;
    int32_t ppid = 0;
    uint32_t uid = 0;                         // effective user id of the owner
    std::string name;                         // valid UTF-8; completed from the path if cut short
    std::optional<std::string> path;          // executable path, absent when unreadable
    std::optional<int32_t> responsiblePID;    // never known on Linux
    std::optional<std::string> appID;         // the desktop's id of the app that launched it
    std::optional<std::string> memoryCgroup;  // its cgroup where memory is accounted, as listed
    // The app unit whose cgroup counts its CPU, named as the UnitCpuSource reads it.
    std::optional<std::string> cpuUnit;
    bool serviceManager = false;          // the user's service manager, which reaps orphans
    bool onPseudoTerminal = false;        // its controlling terminal is a pseudo-terminal
    uint64_t cpuTimeNanos = 0;            // cumulative user + system time, nanoseconds
    uint64_t reapedChildrenCpuNanos = 0;  // user + system time of reaped children, nanoseconds
    uint64_t memoryBytes = 0;             // private memory, resident or swapped, bytes
    // Read and written by it so far (/proc/<pid>/io), bytes; none when not read or unreadable.
    std::optional<uint64_t> diskBytes;

    int32_t pid() const { return identity.pid; }

    friend bool operator==(const RawProcess&, const RawProcess&) = default;
};

// A process with its CPU use over the last tick.
struct ProcessSample {
    RawProcess process;
    double cpuPercent = 0;  // percent of one core; 100 = one core busy

    uint64_t memoryBytes() const { return process.memoryBytes; }

    friend bool operator==(const ProcessSample&, const ProcessSample&) = default;
};

}  // namespace yipp
