#pragma once

#include <string>

#include "core/history/history_records.hpp"

namespace yipp::testing {

// Minutes and barks for the tests of a history that pauses and holds what it was handed.
inline Date heldMinuteStart(int index) {
    return Date::fromUnix(1'700'000'040).adding(60.0 * index);
}

// With `entities`, forty new ones with long paths, so the file grows quickly.
inline HistoryMinute heldMinute(int index, int entities = 0) {
    HistoryMinute minute;
    minute.start = heldMinuteStart(index);
    for (int i = 0; i < entities; ++i) {
        const std::string id = std::to_string(index * 100 + i);
        minute.usage.push_back(
            HistoryUsage{EntityKey::process("/opt/" + std::string(200, 'p') + id), "program " + id,
                         1, 1, 1024, 2048});
    }
    return minute;
}

inline HistoryEvent heldBark(int index) {
    return HistoryEvent{
        heldMinuteStart(index), HistoryEventKind::bark, std::nullopt, "A", std::nullopt, ""};
}

}  // namespace yipp::testing
