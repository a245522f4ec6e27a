#include "core/platform/linux/proc_parsers.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

using linux_text::forEachLine;
using linux_text::parseDouble;
using linux_text::parseInteger;
using linux_text::splitFields;
using linux_text::trim;

std::optional<PidStat> parsePidStat(std::string_view text) {
    // The name may hold spaces and ")", so it ends at the last ")".
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};

    const auto pid = parseInteger<int32_t>(trim(text.substr(0, open)));
    const auto fields = splitFields(trim(text.substr(close + 1)));
    // fields[0] is the state, field 3 of the file; so field n is fields[n - 3].
    constexpr std::size_t rssIndex = 24 - 3;
    if (!pid || fields.size() <= rssIndex) return {};

    const auto ppid = parseInteger<int32_t>(fields[4 - 3]);
    const auto flags = parseInteger<uint32_t>(fields[9 - 3]);
    const auto minflt = parseInteger<uint64_t>(fields[10 - 3]);
    const auto majflt = parseInteger<uint64_t>(fields[12 - 3]);
    const auto utime = parseInteger<uint64_t>(fields[14 - 3]);
    const auto stime = parseInteger<uint64_t>(fields[15 - 3]);
    const auto starttime = parseInteger<uint64_t>(fields[22 - 3]);
    const auto rss = parseInteger<int64_t>(fields[rssIndex]);
    if (!ppid || !flags || !minflt || !majflt || !utime || !stime || !starttime || !rss) return {};

    return PidStat{*pid,    std::string(text.substr(open + 1, close - open - 1)),
                   *ppid,   *flags,
                   *minflt, *majflt,
                   *utime,  *stime,
                   *starttime, static_cast<uint64_t>(std::max<int64_t>(*rss, 0))};
}

std::optional<PidStatm> parsePidStatm(std::string_view text) {
    const auto fields = splitFields(trim(text));
    if (fields.size() < 3) return {};
    const auto size = parseInteger<uint64_t>(fields[0]);
    const auto resident = parseInteger<uint64_t>(fields[1]);
    const auto shared = parseInteger<uint64_t>(fields[2]);
    if (!size || !resident || !shared) return {};
    return PidStatm{*size, *resident, *shared};
}

namespace {

// "Key:   value ..." → the fields after the key, when the line has that key.
std::optional<std::vector<std::string_view>> fieldsAfter(std::string_view line, std::string_view key) {
    if (!line.starts_with(key)) return {};
    return splitFields(line.substr(key.size()));
}

}  // namespace

PidStatus parsePidStatus(std::string_view text) {
    PidStatus status;
    forEachLine(text, [&](std::string_view line) {
        if (auto uid = fieldsAfter(line, "Uid:"); uid && uid->size() >= 2) {
            status.effectiveUID = parseInteger<uint32_t>((*uid)[1]);
        } else if (auto swap = fieldsAfter(line, "VmSwap:"); swap && !swap->empty()) {
            status.vmSwapKiB = parseInteger<uint64_t>((*swap)[0]);
        }
    });
    return status;
}

std::optional<Meminfo> parseMeminfo(std::string_view text) {
    std::optional<uint64_t> total;
    std::optional<uint64_t> available;
    Meminfo info;
    forEachLine(text, [&](std::string_view line) {
        const auto value = [&](std::string_view key) -> std::optional<uint64_t> {
            const auto fields = fieldsAfter(line, key);
            if (!fields || fields->empty()) return {};
            return parseInteger<uint64_t>((*fields)[0]);
        };
        if (auto v = value("MemTotal:")) total = v;
        if (auto v = value("MemAvailable:")) available = v;
        if (auto v = value("SwapTotal:")) info.swapTotal = *v;
        if (auto v = value("SwapFree:")) info.swapFree = *v;
    });
    if (!total || !available) return {};
    info.memTotal = *total;
    info.memAvailable = *available;
    return info;
}

std::optional<Pressure> parsePressure(std::string_view text) {
    std::optional<double> some;
    std::optional<double> full;
    forEachLine(text, [&](std::string_view line) {
        const auto fields = splitFields(line);
        if (fields.size() < 2 || !fields[1].starts_with("avg10=")) return;
        const auto avg10 = parseDouble(fields[1].substr(6));
        if (fields[0] == "some") some = avg10;
        if (fields[0] == "full") full = avg10;
    });
    if (!some) return {};
    return Pressure{*some, full};
}

std::optional<HostTicks> parseHostTicks(std::string_view text) {
    const auto lineEnd = text.find('\n');
    const auto fields = splitFields(text.substr(0, lineEnd));
    // "cpu user nice system idle iowait irq softirq steal [guest guest_nice]"
    if (fields.size() < 9 || fields[0] != "cpu") return {};
    std::array<uint64_t, 8> ticks{};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const auto value = parseInteger<uint64_t>(fields[i + 1]);
        if (!value) return {};
        ticks[i] = *value;
    }
    uint64_t total = 0;
    for (uint64_t value : ticks) total += value;
    // Guest time is already counted in user time, so it is left out of the total.
    const uint64_t idle = ticks[3] + ticks[4];
    return HostTicks{total - idle, total};
}

std::optional<uint64_t> parseBootTime(std::string_view text) {
    std::optional<uint64_t> bootTime;
    forEachLine(text, [&](std::string_view line) {
        if (auto fields = fieldsAfter(line, "btime"); fields && fields->size() == 1) {
            bootTime = parseInteger<uint64_t>((*fields)[0]);
        }
    });
    return bootTime;
}

uint64_t startMicros(uint64_t bootTimeSeconds, uint64_t startTicks, uint64_t ticksPerSecond) {
    if (ticksPerSecond == 0) ticksPerSecond = 100;
    return bootTimeSeconds * 1'000'000 + startTicks * 1'000'000 / ticksPerSecond;
}

uint64_t clockTicksPerSecond() {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<uint64_t>(ticks) : 100;
}

}  // namespace yipp::procfs
