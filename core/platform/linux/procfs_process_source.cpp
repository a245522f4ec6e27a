#include "core/platform/linux/procfs_process_source.hpp"

#include <cstdio>

#include "core/kills/oom_parsers.hpp"
#include "core/platform/linux/cgroup_app_id.hpp"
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

// Buffers reused for every process of one snapshot.
struct ProcfsProcessSource::Scratch {
    char path[80] = {};
    std::string text;
    std::optional<bool> swapInUse;  // read once per snapshot, on first need

    const char* file(int32_t pid, const char* name) {
        std::snprintf(path, sizeof path, "%d/%s", pid, name);
        return path;
    }
};

ProcfsProcessSource::ProcfsProcessSource(const std::string& procRoot, uint32_t uid)
    : proc_(procRoot),
      uid_(uid),
      clockTicksPerSecond_(procfs::clockTicksPerSecond()),
      pageSize_(positiveSysconf(_SC_PAGESIZE, 4096)) {
    std::string text;
    if (proc_.read("stat", text)) bootTimeSeconds_ = procfs::parseBootTime(text).value_or(0);
}

std::vector<RawProcess> ProcfsProcessSource::snapshot() {
    Cache previous;
    SeenList previousSeen;
    previous.swap(cache_);
    previousSeen.swap(seen_);
    Cache next;
    next.reserve(previous.size());
    SeenList nextSeen;
    nextSeen.reserve(previousSeen.size());

    Scratch scratch;
    std::vector<RawProcess> records;
    // Both lists ascend by pid, so one pass pairs each pid with what was known of it.
    auto seen = previousSeen.cbegin();
    for (const int32_t pid : proc_.numericEntries()) {
        if (pid < 1) continue;
        while (seen != previousSeen.cend() && seen->pid < pid) ++seen;
        const Seen* last = seen != previousSeen.cend() && seen->pid == pid ? &*seen : nullptr;
        if (auto record = readProcess(pid, last, scratch, previous, next, nextSeen))
            records.push_back(std::move(*record));
    }

    cache_ = std::move(next);
    seen_ = std::move(nextSeen);
    return records;
}

std::optional<RawProcess> ProcfsProcessSource::readProcess(int32_t pid, const Seen* lastLook,
                                                           Scratch& scratch, Cache& previous,
                                                           Cache& next, SeenList& nextSeen) const {
    const auto stat = readStatIfMine(pid, lastLook, scratch, nextSeen);
    if (!stat) return std::nullopt;

    const auto ticksToNanos = [&](uint64_t ticks, uint32_t unitsPerSecond) {
        return TickTime::nanoseconds(ticks, unitsPerSecond,
                                     static_cast<uint32_t>(clockTicksPerSecond_));
    };
    RawProcess record;
    record.identity.pid = pid;
    record.identity.startMicros =
        procfs::startMicros(bootTimeSeconds_, stat->starttime, clockTicksPerSecond_);
    record.identity.startTicks = stat->starttime;
    record.ppid = stat->ppid;
    record.uid = uid_;
    record.onPseudoTerminal = procfs::isPseudoTerminal(stat->ttyNr);
    record.cpuTimeNanos = ticksToNanos(stat->utime + stat->stime, 1'000'000'000);
    record.reapedChildrenCpuNanos = ticksToNanos(stat->cutime + stat->cstime, 1'000'000'000);

    const auto seen = previous.find(record.identity);
    const bool seenBefore = seen != previous.end();
    Known known = seenBefore ? std::move(seen->second) : Known{};
    const uint64_t faults = stat->minflt + stat->majflt;
    if (!seenBefore || faults != known.faults || stat->rss != known.residentPages) {
        const auto memory = readMemory(pid, scratch);
        if (!memory) return std::nullopt;
        known.memoryBytes = *memory;
        known.faults = faults;
        known.residentPages = stat->rss;
    }
    record.memoryBytes = known.memoryBytes;

    if (!known.path) {
        if (auto link = proc_.readLink(scratch.file(pid, "exe"))) {
            known.path = repairUtf8(withoutDeletedSuffix(std::move(*link)));
        }
    }
    record.path = known.path;
    record.name =
        repairUtf8(known.path ? procfs::fullProcessName(stat->comm, *known.path) : stat->comm);
    // Read when the pid is new, and once more on its second tick: some desktops move an app
    // into its unit a moment after it started.
    if (known.appLooks < 2 && !known.appID) {
        known.appID = readAppID(pid, known, scratch);
        known.appLooks = seenBefore ? 2 : 1;
    }
    record.appID = known.appID;
    record.memoryCgroup = known.memoryCgroup;
    record.cpuUnit = known.cpuUnit;
    record.serviceManager = known.serviceManager;
    next.emplace(record.identity, std::move(known));
    return record;
}

std::optional<uint64_t> ProcfsProcessSource::readMemory(int32_t pid, Scratch& scratch) const {
    if (!proc_.read(scratch.file(pid, "statm"), scratch.text)) return std::nullopt;
    const auto statm = procfs::parsePidStatm(scratch.text);
    if (!statm) return std::nullopt;
    const uint64_t anonymousPages =
        statm->resident > statm->shared ? statm->resident - statm->shared : 0;
    uint64_t bytes = anonymousPages * pageSize_;
    if (swapInUse(scratch) && proc_.read(scratch.file(pid, "status"), scratch.text)) {
        bytes += procfs::parsePidStatus(scratch.text).vmSwapKiB.value_or(0) * 1024;
    }
    return bytes;
}

std::optional<procfs::PidStat> ProcfsProcessSource::readStatIfMine(int32_t pid, const Seen* seen,
                                                                   Scratch& scratch,
                                                                   SeenList& nextSeen) const {
    const OpenFile statFile = proc_.open(scratch.file(pid, "stat"));
    std::optional<uid_t> owner;
    if (!seen) {
        owner = statFile.owner();
        if (!owner || (*owner != uid_ && *owner != 0)) return std::nullopt;
    }
    if (!statFile.readAll(scratch.text)) return std::nullopt;
    auto stat = procfs::parsePidStat(scratch.text);
    if (!stat) return std::nullopt;

    Seen now{pid, stat->starttime, stat->startcode, Verdict::filesOwned, 0};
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
        const auto verdict = verdictFromOwner(statFile, owner, pid, scratch);
        if (!verdict) return std::nullopt;
        now.verdict = *verdict;
    }
    nextSeen.push_back(now);
    if (now.verdict == Verdict::filesOwned || now.verdict == Verdict::mineByStatus) return stat;
    return std::nullopt;
}

std::optional<ProcfsProcessSource::Verdict> ProcfsProcessSource::verdictFromOwner(
    const OpenFile& statFile, std::optional<uid_t> owner, int32_t pid, Scratch& scratch) const {
    if (!owner) owner = statFile.owner();
    if (!owner) return std::nullopt;
    if (*owner == uid_) return Verdict::filesOwned;
    if (*owner != 0) return std::nullopt;
    // A process that is not dumpable shows root as owner; its status tells the real one.
    if (!proc_.read(scratch.file(pid, "status"), scratch.text)) return std::nullopt;
    const auto effective = procfs::parsePidStatus(scratch.text).effectiveUID;
    return effective == uid_ ? Verdict::mineByStatus : Verdict::othersByStatus;
}

std::optional<std::string> ProcfsProcessSource::readAppID(int32_t pid, Known& known,
                                                          Scratch& scratch) const {
    const std::optional<std::string>& path = known.path;
    if (proc_.read(scratch.file(pid, "cgroup"), scratch.text)) {
        known.memoryCgroup = procfs::parseMemoryCgroup(scratch.text);
        known.cpuUnit = linux_apps::cpuUnitFromCgroup(scratch.text);
        known.serviceManager = linux_apps::isServiceManagerCgroup(scratch.text);
        if (auto id = linux_apps::appIDFromCgroup(scratch.text)) return id;
    }
    // Inside a Flatpak sandbox the executable lies below /app; the sandbox names its app.
    if (path && path->starts_with("/app/") &&
        proc_.read(scratch.file(pid, "root/.flatpak-info"), scratch.text)) {
        return linux_apps::appIDFromFlatpakInfo(scratch.text);
    }
    return std::nullopt;
}

bool ProcfsProcessSource::swapInUse(Scratch& scratch) const {
    if (!scratch.swapInUse) {
        std::string text;
        const auto info = proc_.read("meminfo", text) ? procfs::parseMeminfo(text) : std::nullopt;
        scratch.swapInUse = info && info->swapTotal > info->swapFree;
    }
    return *scratch.swapInUse;
}

}  // namespace yipp
