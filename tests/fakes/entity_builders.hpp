#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/sampling/entity.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp::testing {

// An app whose member processes use the given CPU percents; the first member holds the memory.
inline Entity appWithMembers(const std::string& bundleID, const std::vector<double>& memberCPU,
                             uint64_t memoryBytes = 0) {
    std::vector<ProcessSample> members;
    int32_t pid = 100;
    for (double cpu : memberCPU) {
        members.push_back(
            sample(rawProcess(pid, "/opt/" + bundleID, 0, members.empty() ? memoryBytes : 0), cpu));
        ++pid;
    }
    return Entity(EntityKey::app(bundleID), bundleID, "/opt/" + bundleID + ".app", std::nullopt,
                  std::move(members), true);
}

// An app with one member process that uses all of the CPU and memory.
inline Entity app(const std::string& bundleID, double cpuPercent, uint64_t memoryBytes = 0) {
    return appWithMembers(bundleID, {cpuPercent}, memoryBytes);
}

// An app of one quiet process whose unit reads and writes `bytesPerSecond`.
inline Entity diskApp(const std::string& bundleID, double bytesPerSecond, double cpuPercent = 1) {
    Entity entity = app(bundleID, cpuPercent);
    entity.diskBytesPerSecond = bytesPerSecond;
    for (ProcessSample& member : entity.members)
        member.process.cpuUnit = "app-" + bundleID + ".scope";
    return entity;
}

// An app with totals but no member processes.
inline Entity memberlessApp(const std::string& bundleID, double cpuPercent, uint64_t memoryBytes) {
    Entity entity = appWithMembers(bundleID, {}, 0);
    entity.cpuPercent = cpuPercent;
    entity.memoryBytes = memoryBytes;
    return entity;
}

}  // namespace yipp::testing
