#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sampling/unit_disk_source.hpp"

namespace yipp::testing {

// Unit disk counters a test sets between ticks; records which units were read.
class FakeUnitDiskSource : public UnitDiskSource {
public:
    std::unordered_map<std::string, uint64_t> bytes;  // a missing unit reads as not counted
    std::vector<std::string> reads;

    std::optional<uint64_t> diskBytes(const std::string& unit) override {
        reads.push_back(unit);
        const auto found = bytes.find(unit);
        if (found == bytes.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace yipp::testing
