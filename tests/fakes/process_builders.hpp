/*
 * Builds process records for tests from a few arguments, filling in a parent, a user and an
 * identity derived from the pid, and can pair a record with a CPU percentage.
 */
#pragma once

#include <optional>
#include <string>

#include "core/sampling/raw_process.hpp"

namespace yipp::testing {

// A raw process with the fields tests usually care about.
inline RawProcess rawProcess(int32_t pid, std::optional<std::string> path,
                             uint64_t cpuTimeNanos = 0, uint64_t memoryBytes = 0,
                             std::string name = "proc", uint32_t uid = 501,
                             std::optional<int32_t> responsiblePID = std::nullopt) {
    RawProcess process;
    // The second identity value follows from the pid: pid 10 gives 10'000'000, so repeated calls
    // with one pid yield equal identities.
    process.identity = ProcessIdentity{pid, 1'000'000ULL * static_cast<uint64_t>(pid)};
    process.ppid = 1;
    process.uid = uid;
    process.name = std::move(name);
    process.path = std::move(path);
    process.responsiblePID = responsiblePID;
    process.cpuTimeNanos = cpuTimeNanos;
    process.memoryBytes = memoryBytes;
    return process;
}

// The percentage is taken as given, not worked out from the record's CPU time.
inline ProcessSample sample(RawProcess process, double cpuPercent = 0) {
    return ProcessSample{std::move(process), cpuPercent};
}

}  // namespace yipp::testing
