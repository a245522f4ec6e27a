#pragma once

#include <QString>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/history/history_colors.hpp"
#include "core/history/history_records.hpp"

namespace yipp {

// The spans the window offers.
enum class HistorySpan { lastHour, lastDay, lastWeek };

inline constexpr std::array<HistorySpan, 3> allHistorySpans{
    HistorySpan::lastHour, HistorySpan::lastDay, HistorySpan::lastWeek};

double spanSeconds(HistorySpan span);
QString spanLabel(HistorySpan span);

// One entity's minutes in the charts.
struct HistorySeries {
    EntityKey key;
    std::string displayName;
    std::vector<HistoryPoint> points;  // oldest first

    friend bool operator==(const HistorySeries&, const HistorySeries&) = default;
};

// Everything the window shows for a span, read at once off the GUI thread.
struct HistoryViewData {
    static constexpr std::size_t chartedEntities = 5;
    static constexpr std::size_t tableRows = 20;

    Date from;
    Date to;
    bool readable = false;  // the file was there to read
    std::vector<HistoryMinute> machine;
    // The span's heaviest by CPU, memory and disk, most CPU first.
    std::vector<HistoryTotal> totals;
    // The charted ones, the top few by CPU time, by peak memory and by disk read and written
    // (those that touched it), or the one alone.
    std::vector<HistorySeries> cpuSeries;
    std::vector<HistorySeries> memorySeries;
    std::vector<HistorySeries> diskSeries;
    std::vector<HistoryEvent> events;  // in time order
    double minuteSeconds = 60;         // the spacing of the minutes, for shading
    HistoryColors colors;              // of the charted ones, in the charts and the table

    const std::vector<HistorySeries>& series(Resource resource) const {
        switch (resource) {
            case Resource::cpu:
                return cpuSeries;
            case Resource::memory:
                return memorySeries;
            case Resource::disk:
                return diskSeries;
        }
        return cpuSeries;
    }

    friend bool operator==(const HistoryViewData&, const HistoryViewData&) = default;
};

// Reads the span ending at `now` from the history file; `alone` charts only that entity.
HistoryViewData loadHistoryViewData(const std::filesystem::path& file, Date now, HistorySpan span,
                                    const std::optional<EntityKey>& alone);

}  // namespace yipp
