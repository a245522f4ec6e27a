#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/platform/linux/proc_directory.hpp"
#include "core/sampling/process_source.hpp"

namespace yipp {

// The user's own processes, read from /proc in ascending pid order.
class ProcfsProcessSource : public ProcessSource {
public:
    // `uid` is whose processes to report: by default the watchdog's own user.
    explicit ProcfsProcessSource(const std::string& procRoot = "/proc", uint32_t uid = ::getuid());

    std::vector<RawProcess> snapshot() override;

private:
    struct Lookup {
        std::string path;
        std::optional<int32_t> responsiblePID;  // no such query on Linux: always absent
    };
    using Cache = std::unordered_map<ProcessIdentity, Lookup>;
    struct Scratch;

    std::optional<RawProcess> readProcess(int32_t pid, Scratch& scratch, Cache& previous,
                                          Cache& next) const;
    std::optional<uint32_t> ownerIfMine(const char* pidDirectory, Scratch& scratch) const;
    bool swapInUse(Scratch& scratch) const;

    ProcDirectory proc_;
    uint32_t uid_;
    uint64_t bootTimeSeconds_ = 0;
    uint64_t clockTicksPerSecond_ = 100;
    uint64_t pageSize_ = 4096;

    std::mutex cacheMutex_;  // held only to copy or replace the map, never across a read
    Cache cache_;
};

}  // namespace yipp
