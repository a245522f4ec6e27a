/*
 * Converts usage records to rounded whole numbers and these to a compact byte string, and back.
 * `pack` and `encode` form the way out, `decode` and `unpack` the way in. The byte string has no
 * header or count: entities simply follow one another, so the reader needs the version to know how
 * many numbers make up one. The order of the numbers in `encode` and `decode` must therefore stay
 * the same, and a change to it needs a new version.
 */
#include "core/history/packed_usage.hpp"

#include <cmath>
#include <limits>

namespace yipp::packed_usage {

namespace {

constexpr uint64_t bytesPerKiB = 1024;
constexpr auto bytesPerKiBAsDouble = static_cast<double>(bytesPerKiB);

// Rounded to a whole number: below zero and NaN count as none, beyond 32 bits as the most.
uint64_t rounded(double value) {
    // Negated so that NaN ends here too; converting NaN or an out-of-range double to an integer is
    // undefined.
    if (!(value > 0)) return 0;
    const double whole = std::round(value);
    constexpr auto largest = static_cast<double>(std::numeric_limits<uint32_t>::max());
    return static_cast<uint64_t>(whole < largest ? whole : largest);
}

uint64_t perMille(double percent) {
    // A percentage of 12.34 becomes 123, which `unpack` reads back as 12.3.
    return rounded(percent * 10);
}

uint64_t kibibytes(uint64_t bytes) {
    // Rounds by looking at the remainder, because adding 512 first could overflow near the top of
    // the range. 1535 bytes give 1 and 1536 give 2.
    return bytes / bytesPerKiB + (bytes % bytesPerKiB >= bytesPerKiB / 2 ? 1 : 0);
}

uint64_t kibibytesPerSecond(double bytesPerSecond) {
    return rounded(bytesPerSecond / bytesPerKiBAsDouble);
}

// Numbers per entity in each form: the id, CPU, memory, and disk from the second form on.
std::optional<std::size_t> fieldCount(int64_t version) {
    if (version == withoutDisk) return 5;
    if (version == withDisk) return 7;
    return std::nullopt;
}

void append(std::string& out, uint64_t value) {
    // Seven bits go out at a time, lowest first, with the high bit set while more follow: 300
    // becomes the bytes 0xAC 0x02.
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

std::optional<uint64_t> take(std::string_view& bytes) {
    uint64_t value = 0;
    // Ten bytes are enough for 64 bits, so a number that still continues after the tenth is
    // refused, as is one cut short. The view is advanced past whatever was read, which is how
    // `decode` moves along.
    for (int shift = 0; shift < 64 && !bytes.empty(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        value |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
}

}  // namespace

uint64_t bytesFromKiB(uint64_t kib) {
    // The largest count whose product still fits; anything above would wrap round to a small size.
    constexpr uint64_t largest = std::numeric_limits<uint64_t>::max() / bytesPerKiB;
    return kib > largest ? std::numeric_limits<uint64_t>::max() : kib * bytesPerKiB;
}

PackedUsage pack(int64_t entity, const HistoryUsage& usage) {
    return PackedUsage{entity,
                       perMille(usage.meanCpuPercent),
                       perMille(usage.peakCpuPercent),
                       kibibytes(usage.meanMemoryBytes),
                       kibibytes(usage.peakMemoryBytes),
                       kibibytesPerSecond(usage.meanDiskBytesPerSecond),
                       kibibytesPerSecond(usage.peakDiskBytesPerSecond)};
}

void unpack(const PackedUsage& packed, HistoryUsage& usage) {
    usage.meanCpuPercent = static_cast<double>(packed.meanCpu) / 10;
    usage.peakCpuPercent = static_cast<double>(packed.peakCpu) / 10;
    usage.meanMemoryBytes = bytesFromKiB(packed.meanMemory);
    usage.peakMemoryBytes = bytesFromKiB(packed.peakMemory);
    usage.meanDiskBytesPerSecond = static_cast<double>(packed.meanDisk) * bytesPerKiBAsDouble;
    usage.peakDiskBytesPerSecond = static_cast<double>(packed.peakDisk) * bytesPerKiBAsDouble;
}

std::string encode(const std::vector<PackedUsage>& usages) {
    std::string out;
    // Allows two bytes for each of the seven numbers; longer ones only make the string grow.
    out.reserve(usages.size() * 14);
    for (const PackedUsage& usage : usages) {
        // A negative id would turn into a number above the signed range, which `decode` refuses
        // along with the whole column.
        append(out, static_cast<uint64_t>(usage.entity));
        for (uint64_t value : {usage.meanCpu, usage.peakCpu, usage.meanMemory, usage.peakMemory,
                               usage.meanDisk, usage.peakDisk}) {
            append(out, value);
        }
    }
    return out;
}

std::optional<std::vector<PackedUsage>> decode(std::string_view bytes, int64_t version) {
    const auto fields = fieldCount(version);
    if (!fields) return std::nullopt;
    std::vector<PackedUsage> usages;
    // The end of the bytes is accepted only here, between entities; within one, `take` fails and
    // nothing is returned. No bytes at all give an empty list.
    while (!bytes.empty()) {
        // Starts at zero so that the form with five numbers leaves both disk values at zero.
        uint64_t values[7] = {};
        for (std::size_t field = 0; field < *fields; ++field) {
            auto next = take(bytes);
            if (!next) return std::nullopt;
            values[field] = *next;
        }
        if (values[0] > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return std::nullopt;
        }
        usages.push_back(PackedUsage{static_cast<int64_t>(values[0]), values[1], values[2],
                                     values[3], values[4], values[5], values[6]});
    }
    return usages;
}

}  // namespace yipp::packed_usage
