#include "core/platform/linux/disk_parsers.hpp"

#include <utility>

#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

using linux_text::forEachLine;
using linux_text::parseInteger;
using linux_text::splitFields;

namespace {

// "key=value" with a whole decimal value; anything else gives nothing.
std::optional<uint64_t> keyedValue(std::string_view field, std::string_view key) {
    if (field.size() <= key.size() || !field.starts_with(key) || field[key.size()] != '=')
        return std::nullopt;
    return parseInteger<uint64_t>(field.substr(key.size() + 1));
}

bool isDeviceNumber(std::string_view text) {
    const auto colon = text.find(':');
    return colon != std::string_view::npos && parseInteger<uint32_t>(text.substr(0, colon)) &&
           parseInteger<uint32_t>(text.substr(colon + 1));
}

// Adds one "major:minor rbytes=… wbytes=… rios=… wios=… …" line; false when it is malformed.
bool addIoStatLine(std::string_view line, CgroupIoStat& sum) {
    const auto fields = splitFields(line);
    if (fields.empty()) return true;
    if (!isDeviceNumber(fields[0])) return false;
    std::optional<uint64_t> rbytes, wbytes, rios, wios;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (!rbytes) rbytes = keyedValue(fields[i], "rbytes");
        if (!wbytes) wbytes = keyedValue(fields[i], "wbytes");
        if (!rios) rios = keyedValue(fields[i], "rios");
        if (!wios) wios = keyedValue(fields[i], "wios");
    }
    if (!rbytes || !wbytes || !rios || !wios) return false;
    sum.bytes.read += *rbytes;
    sum.bytes.written += *wbytes;
    sum.reads += *rios;
    sum.writes += *wios;
    return true;
}

// A line of exactly two fields, split on runs of spaces and tabs.
std::optional<std::pair<std::string_view, std::string_view>> keyAndValue(std::string_view line) {
    constexpr std::string_view blanks = " \t";
    const auto keyStart = line.find_first_not_of(blanks);
    if (keyStart == std::string_view::npos) return std::nullopt;
    const auto keyEnd = line.find_first_of(blanks, keyStart);
    if (keyEnd == std::string_view::npos) return std::nullopt;
    const auto valueStart = line.find_first_not_of(blanks, keyEnd);
    if (valueStart == std::string_view::npos) return std::nullopt;
    auto valueEnd = line.find_first_of(blanks, valueStart);
    if (valueEnd != std::string_view::npos) {
        if (line.find_first_not_of(blanks, valueEnd) != std::string_view::npos) return std::nullopt;
    } else {
        valueEnd = line.size();
    }
    return std::pair{line.substr(keyStart, keyEnd - keyStart),
                     line.substr(valueStart, valueEnd - valueStart)};
}

}  // namespace

std::optional<CgroupIoStat> parseIoStat(std::string_view text) {
    CgroupIoStat sum;
    bool wellFormed = true;
    forEachLine(
        text, [&](std::string_view line) { wellFormed = wellFormed && addIoStatLine(line, sum); });
    if (!wellFormed) return std::nullopt;
    return sum;
}

std::optional<IoBytes> parseBlkioServiceBytes(std::string_view text) {
    IoBytes sum;
    bool wellFormed = true;
    bool sawTotal = false;
    forEachLine(text, [&](std::string_view line) {
        const auto fields = splitFields(line);
        if (fields.empty()) return;
        if (fields.size() == 2 && fields[0] == "Total") {
            const bool counted = parseInteger<uint64_t>(fields[1]).has_value();
            sawTotal = sawTotal || counted;
            wellFormed = wellFormed && counted;
            return;
        }
        const auto value = fields.size() == 3 ? parseInteger<uint64_t>(fields[2]) : std::nullopt;
        if (!value || !isDeviceNumber(fields[0])) {
            wellFormed = false;
            return;
        }
        // Sync, Async, Discard and Total repeat or add to what Read and Write already count.
        if (fields[1] == "Read") sum.read += *value;
        if (fields[1] == "Write") sum.written += *value;
    });
    if (!wellFormed || !sawTotal) return std::nullopt;
    return sum;
}

// Read for every process while the disk is strained, so it splits its lines without allocating.
std::optional<IoBytes> parsePidIo(std::string_view text) {
    std::optional<uint64_t> read, written;
    forEachLine(text, [&](std::string_view line) {
        const auto pair = keyAndValue(line);
        if (!pair) return;
        if (pair->first == "read_bytes:") read = parseInteger<uint64_t>(pair->second);
        if (pair->first == "write_bytes:") written = parseInteger<uint64_t>(pair->second);
    });
    if (!read || !written) return std::nullopt;
    return IoBytes{*read, *written};
}

std::vector<DiskCounters> parseDiskstats(std::string_view text) {
    std::vector<DiskCounters> disks;
    forEachLine(text, [&](std::string_view line) {
        // "major minor name reads merged sectors ms writes merged sectors ms …"; kernels before
        // 2.6.25 wrote shorter lines for partitions, which count nothing here.
        const auto fields = splitFields(line);
        if (fields.size() < 14) return;
        const auto sectorsRead = parseInteger<uint64_t>(fields[5]);
        const auto sectorsWritten = parseInteger<uint64_t>(fields[9]);
        if (!sectorsRead || !sectorsWritten || !parseInteger<uint32_t>(fields[0])) return;
        disks.push_back({std::string(fields[2]), *sectorsRead, *sectorsWritten});
    });
    return disks;
}

}  // namespace yipp::procfs
