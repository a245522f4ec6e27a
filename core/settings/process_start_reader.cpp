/*
 * Works out when a process started, in microseconds since the Unix epoch, from text under the proc
 * root. The reader takes the start in ticks after boot from the pid's stat file and the boot time
 * from the root stat file, then joins them using the system's tick rate. Parsing and arithmetic
 * are free functions on text and numbers, so they need no files. A step that finds nothing usable
 * returns none, and the caller then gets none.
 */
#include "core/settings/process_start_reader.hpp"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace yipp {

namespace {

constexpr uint64_t microsPerSecond = 1'000'000;
// starttime is field 22; the fields after the name start with field 3 (state).
constexpr int startTimeIndexAfterName = 22 - 3;

// The whole text must be one number: an empty text, "12x" and a value past 64 bits all give none.
std::optional<uint64_t> parseUnsigned(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The index-th field separated by single spaces, or none.
std::optional<std::string_view> field(std::string_view text, int index) {
    // With index 2, "S 1 7" shrinks to "1 7" and then to "7".
    while (index-- > 0) {
        const auto space = text.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        text.remove_prefix(space + 1);
    }
    const auto end = text.find_first_of(" \n");
    return end == std::string_view::npos ? text : text.substr(0, end);
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return contents.str();
}

}  // namespace

std::optional<uint64_t> parseStartTicks(std::string_view statText) {
    const auto nameEnd = statText.rfind(')');
    // The fields start two characters after the ")", past the space. Text that stops right at the
    // ")" is refused here, because substr throws on a start beyond the end.
    if (nameEnd == std::string_view::npos || nameEnd + 2 > statText.size()) return std::nullopt;
    const auto value = field(statText.substr(nameEnd + 2), startTimeIndexAfterName);
    return value ? parseUnsigned(*value) : std::nullopt;
}

std::optional<uint64_t> parseBootTime(std::string_view procStatText) {
    constexpr std::string_view prefix = "btime ";
    std::size_t lineStart = 0;
    while (lineStart < procStatText.size()) {
        auto lineEnd = procStatText.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = procStatText.size();
        const std::string_view line = procStatText.substr(lineStart, lineEnd - lineStart);
        if (line.starts_with(prefix)) return parseUnsigned(line.substr(prefix.size()));
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

std::optional<uint64_t> startMicros(uint64_t bootTimeSeconds, uint64_t startTicks,
                                    int64_t ticksPerSecond) {
    if (ticksPerSecond <= 0) return std::nullopt;
    // Multiplying before dividing keeps the part of a second: 250 ticks at 100 per second add
    // 2,500,000 microseconds, where dividing first would add only 2,000,000.
    return bootTimeSeconds * microsPerSecond +
           startTicks * microsPerSecond / static_cast<uint64_t>(ticksPerSecond);
}

ProcessStartReader::ProcessStartReader(std::string procRoot) : procRoot_(std::move(procRoot)) {}

std::optional<uint64_t> ProcessStartReader::startMicros(int32_t pid) const {
    const auto stat = readFile(procRoot_ + "/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    const auto ticks = parseStartTicks(*stat);
    const auto procStat = readFile(procRoot_ + "/stat");
    const auto bootTime = procStat ? parseBootTime(*procStat) : std::nullopt;
    if (!ticks || !bootTime) return std::nullopt;
    // The namespace is needed because the member of the same name hides the free function.
    return yipp::startMicros(*bootTime, *ticks, sysconf(_SC_CLK_TCK));
}

}  // namespace yipp
