#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/linux/proc_directory.hpp"
#include "core/platform/linux/proc_parsers.hpp"
#include "core/platform/linux/shared_meminfo.hpp"
#include "core/sampling/process_source.hpp"

namespace yipp {

// The user's own processes, read from /proc in ascending pid order.
// Private memory (statm, and VmSwap while swap is in use) is read again only when the stat line
// shows that the process faulted pages in or its resident set changed; otherwise it cannot differ.
// The io file is read when the process used CPU time since the last read, and for every process
// while the machine's I/O is strained.
// The desktop's app id comes from /proc/<pid>/cgroup, read when a pid is new and once more on its
// second tick if the first read found none; never again for a known pid.
// The name is the kernel's, or the executable's file name where the kernel cut it at 15 bytes.
// Whose a pid is, is asked once and then remembered with its start time and the start of its
// code, which change with another process or another program:
// - the user's own files: until then, since only running a program lets a process change user;
// - a kernel thread: until then;
// - what only the status file tells (a process that is not dumpable shows root as owner): until
//   then, or for 12 ticks, since such a process may still change its user.
// Other users' processes are turned away by the file's owner, before the kernel formats text.
// Each listed process's stat file stays open between ticks, up to `keptFileBound` files, and is
// read again from its start: one system call in place of three. The open file stays bound to the
// process it was opened for, so once that process is gone its reads fail; the file is then closed
// and the pid's file opened afresh. Start times are compared on every read, as for a fresh open.
// Past the bound, files are opened for each read as before.
// Records are updated in place: a steady process costs no allocation per tick.
// One caller at a time (the sampler's thread): each snapshot carries the caches over from the one
// before, so it takes no lock, and two at once would race on them.
class ProcfsProcessSource : public ProcessSource {
public:
    // `uid` is whose processes to report: by default the watchdog's own user.
    // `keptFileBound` is how many files may stay open between ticks (0: none). `meminfo`, where
    // given, is shared with the machine state, which then takes what this pass read.
    explicit ProcfsProcessSource(const std::string& procRoot = "/proc", uint32_t uid = ::getuid(),
                                 std::size_t keptFileBound = 0,
                                 std::shared_ptr<SharedMeminfo> meminfo = nullptr);

    std::vector<RawProcess> snapshot() override;
    void snapshotInto(std::vector<RawProcess>& records) override;
    void setIoStrained(bool strained) override { ioStrained_ = strained; }

    // Files held open between ticks right now.
    std::size_t keptFiles() const { return keptFiles_; }

private:
    // What is kept of a process seen in the previous snapshot.
    struct Known {
        std::optional<std::string> path;   // absent: looked up again next tick
        uint64_t faults = 0;               // minor + major page faults at the last memory read
        uint64_t residentPages = 0;        // every kind of resident page at that read
        uint64_t memoryBytes = 0;          // private memory found then
        std::string comm;                  // the kernel's name at the last read
        std::string name;                  // the name shown for it, made from `comm` and `path`
        std::optional<std::string> appID;  // from its cgroup (or Flatpak sandbox)
        std::optional<std::string> memoryCgroup;  // read with the app id, from the same file
        std::optional<std::string> cpuUnit;       // the same
        bool serviceManager = false;              // the same
        uint8_t appLooks = 0;                     // times the app id was looked for
        uint64_t cpuTicks = 0;                    // utime + stime at the last read
        std::optional<uint64_t> diskBytes;        // read and written, from /proc/<pid>/io
    };
    // The per-process files read every tick (io only when the process ran or the machine's
    // I/O is strained), kept open between ticks.
    enum class PidFile : uint8_t { stat, io, count };
    static constexpr std::array<const char*, static_cast<std::size_t>(PidFile::count)>
        pidFileNames = {"stat", "io"};
    // What the last look at a pid found out about whose it is.
    enum class Verdict : uint8_t { filesOwned, mineByStatus, othersByStatus, kernelThread };
    // What is kept of a pid from one tick to the next.
    struct Seen {
        int32_t pid = 0;
        uint64_t starttime = 0;  // clock ticks after boot
        uint64_t startcode = 0;  // as the stat line showed it
        Verdict verdict = Verdict::filesOwned;
        uint8_t looks = 0;  // ticks this verdict has stood without a new check
        std::array<OpenFile, static_cast<std::size_t>(PidFile::count)> files;  // kept open
        std::optional<Known> known;  // while it is one of the user's processes

        OpenFile& file(PidFile kind) { return files[static_cast<std::size_t>(kind)]; }
    };
    using SeenList = std::vector<Seen>;  // ascending by pid
    // A verdict that only the status file could give is checked again this often (ticks).
    static constexpr uint8_t statusRecheckLooks = 12;
    // Buffers reused for every process and every tick.
    struct Scratch {
        char path[80] = {};
        ReadBuffer text;
        std::vector<int32_t> pids;
        std::optional<bool> swapInUse;  // read once per snapshot, on first need

        const char* file(int32_t pid, const char* name);
    };

    bool readProcess(int32_t pid, Seen* lastLook, Scratch& scratch, RawProcess& record);
    std::optional<procfs::PidStat> readStatIfMine(int32_t pid, Seen* seen, Scratch& scratch);
    bool readPidFile(Seen& now, PidFile kind, std::optional<uid_t>* owner, Scratch& scratch);
    // Bytes the process read and wrote to storage, or nothing where its io file cannot be read.
    std::optional<uint64_t> readDiskBytes(Seen& entry, Scratch& scratch);
    void closeFiles(Seen& seen);
    std::optional<Verdict> verdictFromOwner(Seen& now, std::optional<uid_t> owner,
                                            Scratch& scratch) const;
    std::optional<uint64_t> readMemory(int32_t pid, Scratch& scratch) const;
    std::optional<std::string> readAppID(int32_t pid, Known& known, Scratch& scratch) const;
    void fill(RawProcess& record, const procfs::PidStat& stat, int32_t pid,
              const Known& known) const;
    bool swapInUse(Scratch& scratch) const;

    ProcDirectory proc_;
    uint32_t uid_;
    uint64_t bootTimeSeconds_ = 0;
    uint64_t clockTicksPerSecond_ = 100;
    uint64_t pageSize_ = 4096;

    std::shared_ptr<SharedMeminfo> meminfo_;
    std::size_t keptFileBound_ = 0;
    std::size_t keptFiles_ = 0;
    bool ioStrained_ = false;
    SeenList seen_;
    SeenList spare_;  // the list being built each tick, its storage kept
    Scratch scratch_;
};

}  // namespace yipp
