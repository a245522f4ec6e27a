#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/linux/proc_directory.hpp"
#include "core/sampling/process_source.hpp"

namespace yipp {

// The user's own processes, read from /proc in ascending pid order.
// Private memory (statm, and VmSwap while swap is in use) is read again only when the stat line
// shows that the process faulted pages in or its resident set changed; otherwise it cannot differ.
// The desktop's app id comes from /proc/<pid>/cgroup, read when a pid is new and once more on its
// second tick if the first read found none; never again for a known pid.
// The name is the kernel's, or the executable's file name where the kernel cut it at 15 bytes.
// A process whose /proc files the user owned last tick is read without asking for the owner
// again, until its start time or the start of its code changes (another pid, another program):
// only running a new program lets a process of the user's change its user.
class ProcfsProcessSource : public ProcessSource {
public:
    // `uid` is whose processes to report: by default the watchdog's own user.
    explicit ProcfsProcessSource(const std::string& procRoot = "/proc", uint32_t uid = ::getuid());

    std::vector<RawProcess> snapshot() override;

private:
    // What is kept of a process seen in the previous snapshot.
    struct Known {
        std::optional<std::string> path;   // absent: looked up again next tick
        uint64_t faults = 0;               // minor + major page faults at the last memory read
        uint64_t residentPages = 0;        // every kind of resident page at that read
        uint64_t memoryBytes = 0;          // private memory found then
        std::optional<std::string> appID;  // from its cgroup (or Flatpak sandbox)
        uint8_t appLooks = 0;              // times the app id was looked for
    };
    using Cache = std::unordered_map<ProcessIdentity, Known>;
    // A process whose files the user owned outright at the last look, ascending by pid.
    struct Owned {
        int32_t pid = 0;
        uint64_t starttime = 0;  // clock ticks after boot
        uint64_t startcode = 0;  // as the stat line showed it
    };
    using OwnedList = std::vector<Owned>;
    // How the process was found to be the user's.
    enum class Ownership { filesOwned, statusSays };
    struct Scratch;

    std::optional<RawProcess> readProcess(int32_t pid, const Owned* owned, Scratch& scratch,
                                          Cache& previous, Cache& next, OwnedList& nextOwned) const;
    std::optional<Ownership> ownerIfMine(const OpenFile& statFile, int32_t pid,
                                         Scratch& scratch) const;
    std::optional<uint64_t> readMemory(int32_t pid, Scratch& scratch) const;
    std::optional<std::string> readAppID(int32_t pid, const std::optional<std::string>& path,
                                         Scratch& scratch) const;
    bool swapInUse(Scratch& scratch) const;

    ProcDirectory proc_;
    uint32_t uid_;
    uint64_t bootTimeSeconds_ = 0;
    uint64_t clockTicksPerSecond_ = 100;
    uint64_t pageSize_ = 4096;

    std::mutex cacheMutex_;  // held only to copy or replace the maps, never across a read
    Cache cache_;
    OwnedList owned_;
};

}  // namespace yipp
