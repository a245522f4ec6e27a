#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_records.hpp"

// A minute's entities travel in one column as a run of unsigned LEB128 numbers, seven per
// entity: a week of a busy desktop then takes a few megabytes where a row each took eleven.
namespace yipp::packed_usage {

// The minute's row says which form its column has. The first had five numbers an entity, no
// disk; rows written before the disk was kept still read in that form.
inline constexpr int64_t withoutDisk = 1;
inline constexpr int64_t withDisk = 2;
inline constexpr int64_t currentVersion = withDisk;

// One entity's minute as stored: whole numbers, small ones taking one or two bytes.
struct PackedUsage {
    int64_t entity = 0;       // entities.id
    uint64_t meanCpu = 0;     // per-mille of one core
    uint64_t peakCpu = 0;     // per-mille of one core
    uint64_t meanMemory = 0;  // KiB
    uint64_t peakMemory = 0;  // KiB
    uint64_t meanDisk = 0;    // KiB per second
    uint64_t peakDisk = 0;    // KiB per second

    friend bool operator==(const PackedUsage&, const PackedUsage&) = default;
};

// The stored form of a use, rounded to a tenth of a percent, to the nearest KiB and to the
// nearest KiB per second.
PackedUsage pack(int64_t entity, const HistoryUsage& usage);
// Fills the numbers of `usage` back from the stored form; key and name come from elsewhere.
void unpack(const PackedUsage& packed, HistoryUsage& usage);

// KiB back to bytes, stopping at the largest number of bytes.
uint64_t bytesFromKiB(uint64_t kib);

// In the current form.
std::string encode(const std::vector<PackedUsage>& usages);
// Empty optional when the bytes end inside a number or an entity, or the version is unknown;
// the first form's entities read with no disk.
std::optional<std::vector<PackedUsage>> decode(std::string_view bytes,
                                               int64_t version = currentVersion);

}  // namespace yipp::packed_usage
