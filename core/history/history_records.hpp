#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date.hpp"
#include "core/judgement/verdict.hpp"
#include "core/sampling/entity_key.hpp"
#include "core/sampling/machine_state.hpp"
#include "core/sampling/resource.hpp"

namespace yipp {

// One entity's use over one history minute.
struct HistoryUsage {
    EntityKey key;
    std::string displayName;
    double meanCpuPercent = 0;          // percent of one core, over the whole minute
    double peakCpuPercent = 0;          // percent of one core, the highest tick
    uint64_t meanMemoryBytes = 0;       // bytes, over the whole minute
    uint64_t peakMemoryBytes = 0;       // bytes, the highest tick
    double meanDiskBytesPerSecond = 0;  // read and written, over the whole minute
    double peakDiskBytesPerSecond = 0;  // read and written, the highest tick

    friend bool operator==(const HistoryUsage&, const HistoryUsage&) = default;
};

// The machine over one history minute, with the entities that were heaviest in it.
struct HistoryMinute {
    Date start;          // the minute's first instant
    double cpuBusy = 0;  // mean fraction of all CPU time busy, 0–1
    MemoryPressure memoryPressure = MemoryPressure::normal;  // the worst seen
    Strain strain;                                           // what any tick's judge saw
    bool onBattery = false;                                  // on battery in any tick
    std::vector<HistoryUsage> usage;
    double diskBytesPerSecond = 0;  // the whole disks, read and written, over the minute

    friend bool operator==(const HistoryMinute&, const HistoryMinute&) = default;
};

// pause and resume are an app's; bowl is a new bowl for an app; yield is "let others go first"
// (detail "on" or "off").
enum class HistoryEventKind {
    bark,
    snooze,
    ignore,
    quit,
    kill,
    systemKill,
    sleep,
    wake,
    pause,
    resume,
    bowl,
    yield
};

inline constexpr std::array<HistoryEventKind, 12> allHistoryEventKinds{
    HistoryEventKind::bark,   HistoryEventKind::snooze, HistoryEventKind::ignore,
    HistoryEventKind::quit,   HistoryEventKind::kill,   HistoryEventKind::systemKill,
    HistoryEventKind::sleep,  HistoryEventKind::wake,   HistoryEventKind::pause,
    HistoryEventKind::resume, HistoryEventKind::bowl,   HistoryEventKind::yield};

std::string_view toString(HistoryEventKind kind);
std::optional<HistoryEventKind> historyEventKindFromString(std::string_view text);

// Something that happened at a moment: the dog's barks, the user's actions, the system's kills.
struct HistoryEvent {
    Date time;
    HistoryEventKind kind = HistoryEventKind::bark;
    std::optional<EntityKey> entity;  // absent for sleep, wake and unnamed kills
    std::string displayName;
    std::optional<Resource> resource;  // what a bark was about
    std::string detail;  // a bark's reason, a snooze's or pause's length, a kill's cause, a bowl

    friend bool operator==(const HistoryEvent&, const HistoryEvent&) = default;
};

// One entity's use over a span, for the table of top apps.
struct HistoryTotal {
    EntityKey key;
    std::string displayName;
    double cpuCoreHours = 0;       // CPU time used, in hours of one core
    uint64_t peakMemoryBytes = 0;  // bytes, the highest tick
    uint64_t meanMemoryBytes = 0;  // bytes, over the span's minutes (a minute unseen counts 0)
    int64_t barks = 0;
    int64_t kills = 0;                  // the user's and the system's
    uint64_t diskBytes = 0;             // read and written over the span
    double peakDiskBytesPerSecond = 0;  // the highest tick

    friend bool operator==(const HistoryTotal&, const HistoryTotal&) = default;
};

// What the top apps of a span are ranked by.
enum class HistoryMeasure { cpuTime, peakMemory, meanMemory, diskBytes };

inline constexpr std::array<HistoryMeasure, 4> allHistoryMeasures{
    HistoryMeasure::cpuTime, HistoryMeasure::peakMemory, HistoryMeasure::meanMemory,
    HistoryMeasure::diskBytes};

// The first `count` of `totals` by `measure`, most first; equal ones by name.
std::vector<HistoryTotal> leadersBy(std::vector<HistoryTotal> totals, HistoryMeasure measure,
                                    std::size_t count);

// One minute of one entity, as read back.
struct HistoryPoint {
    Date start;
    HistoryUsage usage;

    friend bool operator==(const HistoryPoint&, const HistoryPoint&) = default;
};

}  // namespace yipp
