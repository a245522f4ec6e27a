#include "core/platform/linux/procfs_process_source.hpp"

#include <cstdio>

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
    OwnedList previousOwned;
    {
        std::lock_guard lock(cacheMutex_);
        previous.swap(cache_);
        previousOwned.swap(owned_);
    }
    Cache next;
    next.reserve(previous.size());
    OwnedList nextOwned;
    nextOwned.reserve(previousOwned.size());

    Scratch scratch;
    std::vector<RawProcess> records;
    // Both lists ascend by pid, so one pass pairs each pid with what was known of it.
    auto owned = previousOwned.cbegin();
    for (const int32_t pid : proc_.numericEntries()) {
        if (pid < 1) continue;
        while (owned != previousOwned.cend() && owned->pid < pid) ++owned;
        const Owned* known = owned != previousOwned.cend() && owned->pid == pid ? &*owned : nullptr;
        if (auto record = readProcess(pid, known, scratch, previous, next, nextOwned))
            records.push_back(std::move(*record));
    }

    std::lock_guard lock(cacheMutex_);
    cache_ = std::move(next);
    owned_ = std::move(nextOwned);
    return records;
}

std::optional<RawProcess> ProcfsProcessSource::readProcess(int32_t pid, const Owned* owned,
                                                           Scratch& scratch, Cache& previous,
                                                           Cache& next,
                                                           OwnedList& nextOwned) const {
    // Any other process's owner is checked on the open file, before the kernel formats any
    // text for it.
    const OpenFile statFile = proc_.open(scratch.file(pid, "stat"));
    std::optional<Ownership> ownership;
    if (!owned) {
        ownership = ownerIfMine(statFile, pid, scratch);
        if (!ownership) return std::nullopt;
    }
    if (!statFile.readAll(scratch.text)) return std::nullopt;
    const auto stat = procfs::parsePidStat(scratch.text);
    // Kernel threads are not the user's programs, even when the user is root.
    if (!stat || (stat->flags & procfs::kernelThreadFlag) != 0) return std::nullopt;
    if (owned && (owned->starttime != stat->starttime || owned->startcode != stat->startcode)) {
        ownership = ownerIfMine(statFile, pid, scratch);
        if (!ownership) return std::nullopt;
    }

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
        known.appID = readAppID(pid, known.path, scratch);
        known.appLooks = seenBefore ? 2 : 1;
    }
    record.appID = known.appID;
    next.emplace(record.identity, std::move(known));
    // A process confirmed only through its status (not dumpable) is asked again every tick.
    if (!ownership || *ownership == Ownership::filesOwned)
        nextOwned.push_back(Owned{pid, stat->starttime, stat->startcode});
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

std::optional<ProcfsProcessSource::Ownership> ProcfsProcessSource::ownerIfMine(
    const OpenFile& statFile, int32_t pid, Scratch& scratch) const {
    const auto owner = statFile.owner();
    if (!owner) return std::nullopt;
    if (*owner == uid_) return Ownership::filesOwned;
    // A process that is not dumpable shows root as owner; its status tells the real one.
    if (*owner != 0) return std::nullopt;
    if (!proc_.read(scratch.file(pid, "status"), scratch.text)) return std::nullopt;
    const auto effective = procfs::parsePidStatus(scratch.text).effectiveUID;
    if (effective != uid_) return std::nullopt;
    return Ownership::statusSays;
}

std::optional<std::string> ProcfsProcessSource::readAppID(int32_t pid,
                                                          const std::optional<std::string>& path,
                                                          Scratch& scratch) const {
    if (proc_.read(scratch.file(pid, "cgroup"), scratch.text)) {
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
