#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_records.hpp"

// A minute's entities travel in one column as a run of unsigned LEB128 numbers, five per
// entity: a week of a busy desktop then takes a few megabytes where a row each took eleven.
namespace yipp::packed_usage {

// One entity's minute as stored: whole numbers, small ones taking one or two bytes.
struct PackedUsage {
    int64_t entity = 0;       // entities.id
    uint64_t meanCpu = 0;     // per-mille of one core
    uint64_t peakCpu = 0;     // per-mille of one core
    uint64_t meanMemory = 0;  // KiB
    uint64_t peakMemory = 0;  // KiB

    friend bool operator==(const PackedUsage&, const PackedUsage&) = default;
};

// The stored form of a use, rounded to a tenth of a percent and to the nearest KiB.
PackedUsage pack(int64_t entity, const HistoryUsage& usage);
// Fills the numbers of `usage` back from the stored form; key and name come from elsewhere.
void unpack(const PackedUsage& packed, HistoryUsage& usage);

// KiB back to bytes, stopping at the largest number of bytes.
uint64_t bytesFromKiB(uint64_t kib);

std::string encode(const std::vector<PackedUsage>& usages);
// Empty optional when the bytes end inside a number or an entity.
std::optional<std::vector<PackedUsage>> decode(std::string_view bytes);

}  // namespace yipp::packed_usage
