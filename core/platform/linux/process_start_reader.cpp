#include "core/platform/linux/process_start_reader.hpp"

#include <unistd.h>

#include "core/platform/linux/proc_parsers.hpp"

namespace yipp {

ProcessStartReader::ProcessStartReader(const std::string& procRoot)
    : proc_(procRoot), ticksPerSecond_(procfs::clockTicksPerSecond()) {}

std::optional<uint64_t> ProcessStartReader::startMicros(int32_t pid) const {
    if (pid < 1) return std::nullopt;
    std::string text;
    const std::string statPath = std::to_string(pid) + "/stat";
    if (!proc_.read(statPath.c_str(), text)) return std::nullopt;
    const auto stat = procfs::parsePidStat(text);
    // The boot time is read afresh: it must match what the process source read at its start.
    if (!stat || !proc_.read("stat", text)) return std::nullopt;
    const auto bootTime = procfs::parseBootTime(text);
    if (!bootTime) return std::nullopt;
    return procfs::startMicros(*bootTime, stat->starttime, ticksPerSecond_);
}

}  // namespace yipp
