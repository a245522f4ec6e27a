/*
 * Turns the text of /proc files into small records, using shared helpers that split lines and
 * fields and parse numbers. A record is returned only when its required values were found and
 * parsed; optional ones fall back to zero or stay empty. The long stat line goes through
 * FieldCursor, which moves forward without building a list, while the shorter formats are split
 * whole. Two helpers at the end convert start ticks to wall-clock time and ask the system for the
 * tick rate.
 */
#include "core/platform/linux/proc_parsers.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/common/path_text.hpp"
#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

using linux_text::forEachLine;
using linux_text::parseDouble;
using linux_text::parseInteger;
using linux_text::splitFields;
using linux_text::trim;

namespace {

// Walks space-separated fields one at a time, without collecting them.
class FieldCursor {
public:
    explicit FieldCursor(std::string_view text) : rest_(text) {}

    // Runs of spaces count as one separator. The last field reaches to the end of the text and may
    // carry the newline, which integerAt trims.
    std::optional<std::string_view> next() {
        const auto start = rest_.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        rest_.remove_prefix(start);
        const auto end = std::min(rest_.find(' '), rest_.size());
        const std::string_view field = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return field;
    }

    // Skips to field `number` (counted as in proc(5)) and parses it.
    template <typename Integer>
    std::optional<Integer> integerAt(int number) {
        // Each call must ask for a higher number than the one before: the cursor cannot go back,
        // and `field` is filled only inside the loop.
        std::optional<std::string_view> field;
        while (position_ < number) {
            field = next();
            ++position_;
            if (!field) return std::nullopt;
        }
        return parseInteger<Integer>(linux_text::trim(*field));
    }

    // Records the field before `number` as the last one read. After startAt(3), integerAt(4) takes
    // two steps: over the state, then onto the parent pid.
    void startAt(int number) { position_ = number - 1; }

private:
    std::string_view rest_;
    int position_ = 0;
};

}  // namespace

std::optional<PidStat> parsePidStat(std::string_view text) {
    // The name may hold spaces and ")", so it ends at the last ")".
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {};
    const auto pid = parseInteger<int32_t>(trim(text.substr(0, open)));
    if (!pid) return {};

    // Field 3 (the state) is the first after the name.
    FieldCursor fields(text.substr(close + 1));
    fields.startAt(3);
    PidStat stat;
    stat.pid = *pid;
    // Keep these calls in rising field order, because the cursor only moves forward.
    const auto ppid = fields.integerAt<int32_t>(4);
    const auto ttyNr = fields.integerAt<int64_t>(7);
    const auto flags = fields.integerAt<uint32_t>(9);
    const auto minflt = fields.integerAt<uint64_t>(10);
    const auto majflt = fields.integerAt<uint64_t>(12);
    const auto utime = fields.integerAt<uint64_t>(14);
    const auto stime = fields.integerAt<uint64_t>(15);
    // Signed in the kernel's format, though never negative in practice.
    const auto cutime = fields.integerAt<int64_t>(16);
    const auto cstime = fields.integerAt<int64_t>(17);
    const auto starttime = fields.integerAt<uint64_t>(22);
    const auto rss = fields.integerAt<int64_t>(24);
    const auto startcode = fields.integerAt<uint64_t>(26);
    // startcode is left out of this check, so a shorter line is still accepted and gives 0 there.
    if (!ppid || !ttyNr || !flags || !minflt || !majflt || !utime || !stime || !cutime || !cstime ||
        !starttime || !rss)
        return {};

    stat.comm = std::string(text.substr(open + 1, close - open - 1));
    stat.ppid = *ppid;
    // Parsed as a wider signed number, so a device number printed as negative still parses; the
    // cast keeps its low 32 bits.
    stat.ttyNr = static_cast<uint32_t>(*ttyNr);
    stat.flags = *flags;
    stat.minflt = *minflt;
    stat.majflt = *majflt;
    stat.utime = *utime;
    stat.stime = *stime;
    // A negative value would turn into a huge count in the unsigned field, so it becomes 0; the
    // same holds for cstime and rss.
    stat.cutime = static_cast<uint64_t>(std::max<int64_t>(*cutime, 0));
    stat.cstime = static_cast<uint64_t>(std::max<int64_t>(*cstime, 0));
    stat.starttime = *starttime;
    stat.rss = static_cast<uint64_t>(std::max<int64_t>(*rss, 0));
    stat.startcode = startcode.value_or(0);
    return stat;
}

bool isPseudoTerminal(uint32_t ttyNr) {
    // The major number sits in bits 8 to 19. 34817 is 0x8801, whose major is 0x88 = 136, so it
    // counts; 1025 is 0x401 with major 4 and does not.
    const uint32_t major = (ttyNr >> 8) & 0xfff;
    return major >= 136 && major <= 143;
}

std::string fullProcessName(std::string_view comm, std::string_view executablePath) {
    constexpr std::size_t kernelNameLimit = 15;
    // A name of any other length was not cut. With comm "session-service" (15 bytes) and the path
    // "/usr/bin/session-service-helper", the result is "session-service-helper".
    if (comm.size() != kernelNameLimit) return std::string(comm);
    const std::string_view file = lastPathComponent(executablePath);
    // A file that does not extend the kernel's name says nothing about the cut part, for instance
    // when the process renamed itself or the path is empty.
    if (file.size() <= comm.size() || !file.starts_with(comm)) return std::string(comm);
    return std::string(file);
}

std::optional<PidStatm> parsePidStatm(std::string_view text) {
    const auto fields = splitFields(trim(text));
    // Only the first three columns are used, so further ones may follow.
    if (fields.size() < 3) return {};
    const auto size = parseInteger<uint64_t>(fields[0]);
    const auto resident = parseInteger<uint64_t>(fields[1]);
    const auto shared = parseInteger<uint64_t>(fields[2]);
    if (!size || !resident || !shared) return {};
    return PidStatm{*size, *resident, *shared};
}

namespace {

// "Key:   value ..." → the fields after the key, when the line has that key.
std::optional<std::vector<std::string_view>> fieldsAfter(std::string_view line,
                                                         std::string_view key) {
    // The keys for status and meminfo include the colon, so a longer key with the same beginning
    // does not match.
    if (!line.starts_with(key)) return {};
    return splitFields(line.substr(key.size()));
}

}  // namespace

PidStatus parsePidStatus(std::string_view text) {
    PidStatus status;
    forEachLine(text, [&](std::string_view line) {
        // The line lists the real, effective, saved and file system user, so index 1 is the
        // effective one.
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
        // Empty both when the line has another key and when its number does not parse, so each
        // test below acts only on a good value.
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
    // Without these two there is no meaningful memory level, so the whole record is withheld.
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
        // In "some avg10=1.25 avg60=0.80" the second field is checked, and dropping its first 6
        // bytes leaves "1.25".
        if (fields.size() < 2 || !fields[1].starts_with("avg10=")) return;
        const auto avg10 = parseDouble(fields[1].substr(6));
        if (fields[0] == "some") some = avg10;
        if (fields[0] == "full") full = avg10;
    });
    // "full" may be missing; it is passed on as an empty optional rather than as 0.
    if (!some) return {};
    return Pressure{*some, full};
}

std::optional<HostTicks> parseHostTicks(std::string_view text) {
    const auto lineEnd = text.find('\n');
    // Only the first line is split. The exact name "cpu" tells the sum over all processors from a
    // single one such as "cpu0".
    const auto fields = splitFields(text.substr(0, lineEnd));
    // "cpu user nice system idle iowait irq softirq steal [guest guest_nice]"
    if (fields.size() < 9 || fields[0] != "cpu") return {};
    std::array<uint64_t, 8> ticks{};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const auto value = parseInteger<uint64_t>(fields[i + 1]);
        if (!value) return {};
        ticks[i] = *value;
    }
    // For "cpu 100 0 50 800 40 5 5 0" the total is 1000 and idle plus iowait is 840, which leaves
    // 160 busy ticks.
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
    // Multiplying before dividing keeps fractions of a second: 12345 ticks at 100 per second give
    // 123,450,000 µs, where dividing first would lose 0.45 s.
    return bootTimeSeconds * 1'000'000 + startTicks * 1'000'000 / ticksPerSecond;
}

uint64_t clockTicksPerSecond() {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<uint64_t>(ticks) : 100;
}

}  // namespace yipp::procfs
