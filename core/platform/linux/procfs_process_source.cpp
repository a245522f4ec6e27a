#include "core/platform/linux/procfs_process_source.hpp"

#include <cstdio>

#include "core/kills/oom_parsers.hpp"
#include "core/platform/linux/cgroup_app_id.hpp"
#include "core/platform/linux/disk_parsers.hpp"
#include "core/platform/linux/proc_parsers.hpp"
#include "core/platform/linux/utf8_repair.hpp"
#include "core/sampling/tick_time.hpp"

namespace yipp {

namespace {

constexpr std::string_view deletedSuffix = " (deleted)";

// An upgraded binary must not split an app, so its path stays the original one.
std::string withoutDeletedSuffix(std::string path) {
    if (path.ends_with(deletedSuffix)) path.resize(path.size() - deletedSuffix.size());
    return path;
}

uint64_t positiveSysconf(int name, uint64_t fallback) {
    const long value = ::sysconf(name);
    return value > 0 ? static_cast<uint64_t>(value) : fallback;
}

}  // namespace

const char* ProcfsProcessSource::Scratch::file(int32_t pid, const char* name) {
    std::snprintf(path, sizeof path, "%d/%s", pid, name);
    return path;
}

ProcfsProcessSource::ProcfsProcessSource(const std::string& procRoot, uint32_t uid,
                                         std::size_t keptFileBound,
                                         std::shared_ptr<SharedMeminfo> meminfo)
    : proc_(procRoot),
      uid_(uid),
      clockTicksPerSecond_(procfs::clockTicksPerSecond()),
      pageSize_(positiveSysconf(_SC_PAGESIZE, 4096)),
      meminfo_(meminfo ? std::move(meminfo) : SharedMeminfo::fromProc(procRoot)),
      keptFileBound_(keptFileBound) {
    std::string text;
    if (proc_.read("stat", text)) bootTimeSeconds_ = procfs::parseBootTime(text).value_or(0);
}

std::vector<RawProcess> ProcfsProcessSource::snapshot() {
    std::vector<RawProcess> records;
    snapshotInto(records);
    return records;
}

void ProcfsProcessSource::snapshotInto(std::vector<RawProcess>& records) {
    Scratch& scratch = scratch_;
    scratch.swapInUse.reset();
    meminfo_->startProcessPass();
    spare_.clear();
    proc_.numericEntries(scratch.pids);
    std::size_t count = 0;
    // Both lists ascend by pid, so one pass pairs each pid with what was known of it.
    auto seen = seen_.begin();
    for (const int32_t pid : scratch.pids) {
        if (pid < 1) continue;
        for (; seen != seen_.end() && seen->pid < pid; ++seen) closeFiles(*seen);
        Seen* last = seen != seen_.end() && seen->pid == pid ? &*seen : nullptr;
        if (count == records.size()) records.emplace_back();
        if (readProcess(pid, last, scratch, records[count])) ++count;
    }
    for (; seen != seen_.end(); ++seen) closeFiles(*seen);
    records.resize(count);
    seen_.swap(spare_);
}

void ProcfsProcessSource::closeFiles(Seen& seen) {
    for (OpenFile& file : seen.files) {
        if (!file.isOpen()) continue;
        file.close();
        --keptFiles_;
    }
}

bool ProcfsProcessSource::readProcess(int32_t pid, Seen* lastLook, Scratch& scratch,
                                      RawProcess& record) {
    const auto stat = readStatIfMine(pid, lastLook, scratch);
    if (!stat) return false;
    Seen& entry = spare_.back();
    const bool seenBefore = entry.known.has_value();
    // Not emplace(): clang cannot tell yet that a nested struct with member initialisers is
    // default-constructible, and the fuzz build compiles the core with clang.
    if (!seenBefore) entry.known = Known{};
    Known& known = *entry.known;

    const uint64_t faults = stat->minflt + stat->majflt;
    if (!seenBefore || faults != known.faults || stat->rss != known.residentPages) {
        const auto memory = readMemory(pid, scratch);
        if (!memory) {
            entry.known.reset();
            return false;
        }
        known.memoryBytes = *memory;
        known.faults = faults;
        known.residentPages = stat->rss;
    }

    // A process that did not run since the last tick has read or written next to nothing of its
    // own, so its io file is left alone then; but under I/O strain a process can sit waiting on
    // the disk with less than a clock tick of CPU, and every file is read.
    const uint64_t cpuTicks = stat->utime + stat->stime;
    if (!seenBefore || cpuTicks != known.cpuTicks || ioStrained_) {
        known.diskBytes = readDiskBytes(entry, scratch);
        known.cpuTicks = cpuTicks;
    }

    bool renamed = !seenBefore || known.comm != stat->comm;
    if (!known.path) {
        if (auto link = proc_.readLink(scratch.file(pid, "exe"))) {
            known.path = repairUtf8(withoutDeletedSuffix(std::move(*link)));
            renamed = true;
        }
    }
    if (renamed) {
        known.comm = stat->comm;
        known.name =
            repairUtf8(known.path ? procfs::fullProcessName(stat->comm, *known.path) : stat->comm);
    }
    // Read when the pid is new, and once more on its second tick: some desktops move an app
    // into its unit a moment after it started.
    if (known.appLooks < 2 && !known.appID) {
        known.appID = readAppID(pid, known, scratch);
        known.appLooks = seenBefore ? 2 : 1;
    }
    fill(record, *stat, pid, known);
    return true;
}

// Assigns rather than rebuilds, so the record's strings keep their storage from the last tick.
void ProcfsProcessSource::fill(RawProcess& record, const procfs::PidStat& stat, int32_t pid,
                               const Known& known) const {
    const auto ticksToNanos = [&](uint64_t ticks) {
        return TickTime::nanoseconds(ticks, 1'000'000'000,
                                     static_cast<uint32_t>(clockTicksPerSecond_));
    };
    record.identity.pid = pid;
    record.identity.startMicros =
        procfs::startMicros(bootTimeSeconds_, stat.starttime, clockTicksPerSecond_);
    record.identity.startTicks = stat.starttime;
    record.ppid = stat.ppid;
    record.uid = uid_;
    record.name = known.name;
    record.path = known.path;
    record.responsiblePID.reset();
    record.appID = known.appID;
    record.memoryCgroup = known.memoryCgroup;
    record.cpuUnit = known.cpuUnit;
    record.serviceManager = known.serviceManager;
    record.onPseudoTerminal = procfs::isPseudoTerminal(stat.ttyNr);
    record.cpuTimeNanos = ticksToNanos(stat.utime + stat.stime);
    record.reapedChildrenCpuNanos = ticksToNanos(stat.cutime + stat.cstime);
    record.memoryBytes = known.memoryBytes;
    record.diskBytes = known.diskBytes;
}

std::optional<uint64_t> ProcfsProcessSource::readDiskBytes(Seen& entry, Scratch& scratch) {
    if (!readPidFile(entry, PidFile::io, nullptr, scratch)) return std::nullopt;
    const auto io = procfs::parsePidIo(scratch.text.text());
    if (!io) return std::nullopt;
    return io->total();
}

std::optional<uint64_t> ProcfsProcessSource::readMemory(int32_t pid, Scratch& scratch) const {
    if (!proc_.read(scratch.file(pid, "statm"), scratch.text)) return std::nullopt;
    const auto statm = procfs::parsePidStatm(scratch.text.text());
    if (!statm) return std::nullopt;
    const uint64_t anonymousPages =
        statm->resident > statm->shared ? statm->resident - statm->shared : 0;
    uint64_t bytes = anonymousPages * pageSize_;
    if (swapInUse(scratch) && proc_.read(scratch.file(pid, "status"), scratch.text)) {
        bytes += procfs::parsePidStatus(scratch.text.text()).vmSwapKiB.value_or(0) * 1024;
    }
    return bytes;
}

std::optional<procfs::PidStat> ProcfsProcessSource::readStatIfMine(int32_t pid, Seen* seen,
                                                                   Scratch& scratch) {
    Seen now;
    now.pid = pid;
    if (seen) now.files = std::move(seen->files);
    // A new pid's owner is asked before the kernel formats its text.
    std::optional<uid_t> owner;
    std::optional<procfs::PidStat> stat;
    if (readPidFile(now, PidFile::stat, seen ? nullptr : &owner, scratch)) {
        stat = procfs::parsePidStat(scratch.text.text());
    }
    if (!stat) {
        closeFiles(now);
        return std::nullopt;
    }

    now.starttime = stat->starttime;
    now.startcode = stat->startcode;
    const bool sameProgram =
        seen && seen->starttime == now.starttime && seen->startcode == now.startcode;
    const bool byStatus = sameProgram && (seen->verdict == Verdict::mineByStatus ||
                                          seen->verdict == Verdict::othersByStatus);
    // Kernel threads are not the user's programs, even when the user is root.
    if ((stat->flags & procfs::kernelThreadFlag) != 0) {
        now.verdict = Verdict::kernelThread;
    } else if (sameProgram && (!byStatus || seen->looks + 1 < statusRecheckLooks)) {
        now.verdict = seen->verdict;
        now.looks = byStatus ? static_cast<uint8_t>(seen->looks + 1) : 0;
    } else {
        const auto verdict = verdictFromOwner(now, owner, scratch);
        if (!verdict) {
            closeFiles(now);
            return std::nullopt;
        }
        now.verdict = *verdict;
    }
    const bool mine = now.verdict == Verdict::filesOwned || now.verdict == Verdict::mineByStatus;
    // What was known of the process carries over while it is the same one.
    if (mine && seen && seen->starttime == now.starttime) now.known = std::move(seen->known);
    spare_.push_back(std::move(now));
    if (mine) return stat;
    return std::nullopt;
}

// Reads one of the pid's files into the scratch text through the file kept open for it, or else
// through a new one, which is kept while the bound allows. A kept file whose read fails belonged
// to a process that is gone: it is closed, and the pid's file opened again. With `owner`, a new
// file's owner is asked first and the file is read only where it is the user's or root's.
bool ProcfsProcessSource::readPidFile(Seen& now, PidFile kind, std::optional<uid_t>* owner,
                                      Scratch& scratch) {
    OpenFile& kept = now.file(kind);
    if (kept.isOpen()) {
        if (kept.readAll(scratch.text)) return true;
        kept.close();
        --keptFiles_;
    }
    OpenFile file = proc_.open(scratch.file(now.pid, pidFileNames[static_cast<std::size_t>(kind)]));
    if (owner) {
        *owner = file.owner();
        if (!*owner || (**owner != uid_ && **owner != 0)) return false;
    }
    if (!file.readAll(scratch.text)) return false;
    if (keptFiles_ < keptFileBound_) {
        kept = std::move(file);
        ++keptFiles_;
    }
    return true;
}

std::optional<ProcfsProcessSource::Verdict> ProcfsProcessSource::verdictFromOwner(
    Seen& now, std::optional<uid_t> owner, Scratch& scratch) const {
    if (!owner) {
        const OpenFile& kept = now.file(PidFile::stat);
        owner = kept.isOpen() ? kept.owner() : proc_.open(scratch.file(now.pid, "stat")).owner();
    }
    if (!owner) return std::nullopt;
    if (*owner == uid_) return Verdict::filesOwned;
    if (*owner != 0) return std::nullopt;
    // A process that is not dumpable shows root as owner; its status tells the real one.
    if (!proc_.read(scratch.file(now.pid, "status"), scratch.text)) return std::nullopt;
    const auto effective = procfs::parsePidStatus(scratch.text.text()).effectiveUID;
    return effective == uid_ ? Verdict::mineByStatus : Verdict::othersByStatus;
}

std::optional<std::string> ProcfsProcessSource::readAppID(int32_t pid, Known& known,
                                                          Scratch& scratch) const {
    const std::optional<std::string>& path = known.path;
    if (proc_.read(scratch.file(pid, "cgroup"), scratch.text)) {
        const std::string_view text = scratch.text.text();
        known.memoryCgroup = procfs::parseMemoryCgroup(text);
        known.cpuUnit = linux_apps::cpuUnitFromCgroup(text);
        known.serviceManager = linux_apps::isServiceManagerCgroup(text);
        if (auto id = linux_apps::appIDFromCgroup(text)) return id;
    }
    // Inside a Flatpak sandbox the executable lies below /app; the sandbox names its app.
    if (path && path->starts_with("/app/") &&
        proc_.read(scratch.file(pid, "root/.flatpak-info"), scratch.text)) {
        return linux_apps::appIDFromFlatpakInfo(scratch.text.text());
    }
    return std::nullopt;
}

bool ProcfsProcessSource::swapInUse(Scratch& scratch) const {
    if (!scratch.swapInUse) {
        const auto info = meminfo_->forProcessPass();
        scratch.swapInUse = info && info->swapTotal > info->swapFree;
    }
    return *scratch.swapInUse;
}

}  // namespace yipp
