/*
 * Tells whether a pid is running or on its way out, together with the start time that
 * distinguishes it from a later process with the same number.
 */
#include "core/platform/linux/linux_pid_fate_source.hpp"

#include "core/platform/linux/pause_parsers.hpp"
#include "core/platform/linux/proc_parsers.hpp"

namespace yipp {

namespace {

constexpr uint32_t exitingFlag = 0x00000004;  // PF_EXITING

bool isGoing(char state, uint32_t flags) {
    // 'Z' zombie, 'X' and 'x' dead: both past their exit.
    return state == 'Z' || state == 'X' || state == 'x' || (flags & exitingFlag) != 0;
}

}  // namespace

LinuxPidFateSource::LinuxPidFateSource(const std::string& procRoot) : proc_(procRoot) {}

PidNow LinuxPidFateSource::now(int32_t pid) {
    if (pid < 1) return {};
    std::string text;
    const std::string path = std::to_string(pid) + "/stat";
    if (!proc_.read(path.c_str(), text)) return {};
    // Both parse the same text, so state and start time belong to one process.
    const auto stat = procfs::parsePidStat(text);
    const auto state = procfs::processState(text);
    if (!stat || !state) return {};
    return {isGoing(*state, stat->flags) ? PidFate::going : PidFate::running, stat->starttime};
}

}  // namespace yipp
