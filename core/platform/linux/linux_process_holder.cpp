/*
 * Inspects, signals and slows down single processes for pausing. A process is named by pid and
 * start time together, because the kernel reuses pids. The stopped check and the priority change
 * first go through a stat read that compares the start time, while signals are passed to the
 * shared signaller. A separate walk over parent pids lists the ancestors of a process.
 */
#include "core/platform/linux/linux_process_holder.hpp"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "core/platform/linux/pause_parsers.hpp"
#include "core/platform/linux/proc_parsers.hpp"

namespace yipp {

namespace {

// From the kernel's ioprio.h: the class sits above 13 bits of level.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassIdle = 3;
constexpr int ioprioClassShift = 13;
constexpr int lowestNice = 19;

}  // namespace

LinuxProcessHolder::LinuxProcessHolder(std::shared_ptr<ProcessSignaller> signaller,
                                       const std::string& procRoot)
    : signaller_(std::move(signaller)), procRoot_(procRoot), proc_(procRoot) {}

// Reads the stat text and returns it only if its start time equals the one the caller remembers.
// Unreadable, unparsable and mismatching all give nothing, so callers treat them alike as "gone".
std::optional<std::string> LinuxProcessHolder::statOf(const ProcessIdentity& process) {
    if (process.pid < 1) return std::nullopt;
    std::string text;
    const std::string path = std::to_string(process.pid) + "/stat";
    if (!proc_.read(path.c_str(), text)) return std::nullopt;
    const auto stat = procfs::parsePidStat(text);
    if (!stat || stat->starttime != process.startTicks) return std::nullopt;
    return text;
}

UnitPlace LinuxProcessHolder::placeOf(const ProcessIdentity& process) {
    std::string text;
    const std::string path = std::to_string(process.pid) + "/cgroup";
    if (process.pid < 1 || !proc_.read(path.c_str(), text)) return {};
    return procfs::unitPlaceFromCgroup(text);
}

SignalResult LinuxProcessHolder::signal(int32_t signal, const ProcessIdentity& process) {
    return signaller_->send(signal, process);
}

bool LinuxProcessHolder::isStopped(const ProcessIdentity& process) {
    const auto stat = statOf(process);
    // A process that is gone does not count as stopped.
    if (!stat) return false;
    const auto state = procfs::processState(*stat);
    // Only the job-control stop counts; a thread held by a tracer shows a lowercase "t" and gives
    // false.
    return state == 'T';
}

// Returns nothing on success or when the process is gone, and otherwise a message about the first
// failure. Threads handled before that failure keep their new settings.
std::optional<std::string> LinuxProcessHolder::lowerPriority(const ProcessIdentity& process) {
    if (!statOf(process)) return std::nullopt;  // gone: nothing left to calm
    // Both settings belong to each thread on Linux, so every thread gets them.
    std::error_code error;
    const std::filesystem::path tasks =
        std::filesystem::path(procRoot_) / std::to_string(process.pid) / "task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string name = task.path().filename().string();
        int32_t tid = 0;
        // Entries that do not start with a number are not thread ids.
        if (std::from_chars(name.data(), name.data() + name.size(), tid).ec != std::errc{})
            continue;
        // ESRCH means the thread ended after the folder was listed, which is no failure.
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), lowestNice) != 0 && errno != ESRCH)
            return "nice " + name + ": " + std::strerror(errno);
        // The idle class with level 0: 3 shifted left by 13 is 24576.
        const long idle = ioprioClassIdle << ioprioClassShift;
        if (::syscall(SYS_ioprio_set, ioprioWhoProcess, tid, idle) != 0 && errno != ESRCH)
            return "I/O class of " + name + ": " + std::strerror(errno);
    }
    // Set when the task folder could not be opened, in which case the loop had no threads to
    // visit.
    if (error) return "threads of " + std::to_string(process.pid) + ": " + error.message();
    return std::nullopt;
}

// Each round reads the parent of the current pid and moves up to it. If 500 has parent 400 and 400
// has parent 1, the result is just 400: neither the starting pid nor init is included.
std::vector<int32_t> processAncestors(int32_t pid, const std::string& procRoot) {
    ProcDirectory proc(procRoot);
    std::vector<int32_t> ancestors;
    std::string text;
    // A chain longer than any real one means the table changed under the walk.
    for (int steps = 0; steps < 64; ++steps) {
        const std::string path = std::to_string(pid) + "/stat";
        if (!proc.read(path.c_str(), text)) break;
        const auto stat = procfs::parsePidStat(text);
        // Parent 1 is init and 0 means no visible parent; both end the walk.
        if (!stat || stat->ppid <= 1) break;
        pid = stat->ppid;
        ancestors.push_back(pid);
    }
    return ancestors;
}

}  // namespace yipp
