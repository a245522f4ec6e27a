#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sampling/unit_cpu_source.hpp"

namespace yipp::testing {

// Unit CPU counters a test sets between ticks; records which units were read.
class FakeUnitCpuSource : public UnitCpuSource {
public:
    std::unordered_map<std::string, uint64_t> nanos;  // a missing unit reads as gone
    std::vector<std::string> reads;

    std::optional<uint64_t> cpuNanos(const std::string& unit) override {
        reads.push_back(unit);
        const auto found = nanos.find(unit);
        if (found == nanos.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace yipp::testing
