/*
 * Opens and parses a pid's stat file afresh on each call and keeps no result, so a reused pid
 * gives the start of its new holder.
 */
#include "core/platform/linux/process_start_reader.hpp"

#include "core/platform/linux/proc_parsers.hpp"

namespace yipp {

ProcessStartReader::ProcessStartReader(const std::string& procRoot) : proc_(procRoot) {}

std::optional<uint64_t> ProcessStartReader::startTicks(int32_t pid) const {
    if (pid < 1) return std::nullopt;
    std::string text;
    const std::string statPath = std::to_string(pid) + "/stat";
    if (!proc_.read(statPath.c_str(), text)) return std::nullopt;
    const auto stat = procfs::parsePidStat(text);
    if (!stat) return std::nullopt;
    return stat->starttime;
}

}  // namespace yipp
