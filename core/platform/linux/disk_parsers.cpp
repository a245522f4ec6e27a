#include "core/platform/linux/disk_parsers.hpp"

#include <algorithm>
#include <array>

#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

using linux_text::forEachLine;
using linux_text::leadingFields;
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

// Read for every process while the disk is strained, so its lines are split without allocating.
std::optional<IoBytes> parsePidIo(std::string_view text) {
    std::optional<uint64_t> read, written;
    forEachLine(text, [&](std::string_view line) {
        std::array<std::string_view, 2> fields;
        if (leadingFields(line, fields) != 2) return;
        if (fields[0] == "read_bytes:") read = parseInteger<uint64_t>(fields[1]);
        if (fields[0] == "write_bytes:") written = parseInteger<uint64_t>(fields[1]);
    });
    if (!read || !written) return std::nullopt;
    return IoBytes{*read, *written};
}

// Read every tick, so its lines are split without allocating.
std::vector<DiskCounters> parseDiskstats(std::string_view text) {
    std::vector<DiskCounters> disks;
    disks.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    forEachLine(text, [&](std::string_view line) {
        // "major minor name reads merged sectors ms writes merged sectors ms …"; kernels before
        // 2.6.25 wrote shorter lines for partitions, which count nothing here.
        std::array<std::string_view, 10> fields;
        if (leadingFields(line, fields) < 14) return;
        const auto sectorsRead = parseInteger<uint64_t>(fields[5]);
        const auto sectorsWritten = parseInteger<uint64_t>(fields[9]);
        if (!sectorsRead || !sectorsWritten || !parseInteger<uint32_t>(fields[0])) return;
        disks.push_back({std::string(fields[2]), *sectorsRead, *sectorsWritten});
    });
    return disks;
}

}  // namespace yipp::procfs
