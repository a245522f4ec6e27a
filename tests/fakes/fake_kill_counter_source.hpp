#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/kills/kill_counter_source.hpp"

namespace yipp::testing {

// Kill counters a test sets between ticks; records which cgroups were read.
class FakeKillCounterSource : public KillCounterSource {
public:
    std::optional<uint64_t> kernel = 0;
    std::unordered_map<std::string, uint64_t> units;  // a missing cgroup reads as gone
    std::vector<AnnouncedKill> logged;                // handed out once, as the kernel's log would
    int kernelReads = 0;
    std::vector<std::string> unitReads;

    std::optional<uint64_t> kernelKills() override {
        ++kernelReads;
        return kernel;
    }
    std::optional<uint64_t> unitKills(const std::string& cgroup) override {
        unitReads.push_back(cgroup);
        const auto found = units.find(cgroup);
        if (found == units.end()) return std::nullopt;
        return found->second;
    }
    std::vector<AnnouncedKill> loggedKills() override { return std::exchange(logged, {}); }
};

}  // namespace yipp::testing
