/*
 * Reads one span of recorded history into a plain value that can be shown without going back to
 * the store. The span becomes a number of seconds counted back from the given time; the machine's
 * minutes, the totals and the events are read between those bounds, and the charted entities are
 * picked from the totals. Colours come last, since they are built from the keys of the series that
 * were charted.
 */
#include "app/history/history_view_data.hpp"

#include <algorithm>

#include "core/history/history_store.hpp"

namespace yipp {

double spanSeconds(HistorySpan span) {
    switch (span) {
        case HistorySpan::lastHour:
            return 3600;
        case HistorySpan::lastDay:
            return 86400;
        case HistorySpan::lastWeek:
            return 7 * 86400;
    }
    return 3600;
}

QString spanLabel(HistorySpan span) {
    switch (span) {
        case HistorySpan::lastHour:
            return QStringLiteral("Last hour");
        case HistorySpan::lastDay:
            return QStringLiteral("24 hours");
        case HistorySpan::lastWeek:
            return QStringLiteral("7 days");
    }
    return {};
}

namespace {

// Starts at 60 and takes the smallest positive gap below it: minutes starting at 0, 30 and 90
// seconds give 30. Longer gaps leave 60 standing, as does a list with fewer than two minutes.
double smallestSpacing(const std::vector<HistoryMinute>& minutes) {
    double spacing = 60;
    for (std::size_t i = 1; i < minutes.size(); ++i) {
        const double gap = minutes[i].start.secondsSince(minutes[i - 1].start);
        if (gap > 0 && gap < spacing) spacing = gap;
    }
    return spacing;
}

// A flat line at nothing says nothing: only those that read or wrote are charted for disk.
std::vector<HistoryTotal> diskLeaders(const std::vector<HistoryTotal>& totals, std::size_t count) {
    // The cut to `count` comes before the zeros are dropped, so five leaders of which two moved no
    // bytes give three lines.
    auto leaders = leadersBy(totals, HistoryMeasure::diskBytes, count);
    std::erase_if(leaders, [](const HistoryTotal& total) { return total.diskBytes == 0; });
    return leaders;
}

}  // namespace

HistoryViewData loadHistoryViewData(const std::filesystem::path& file, Date now, HistorySpan span,
                                    const std::optional<EntityKey>& alone) {
    HistoryViewData data;
    // The bounds are set before the store is opened, so an unreadable result still carries its
    // span.
    data.to = now;
    data.from = now.adding(-spanSeconds(span));
    HistoryStore store(file);
    if (!store.openForReading()) return data;
    data.readable = true;
    data.machine = store.machineMinutes(data.from, data.to);
    data.minuteSeconds = smallestSpacing(data.machine);
    data.totals = store.topTotals(data.from, data.to, HistoryViewData::tableRows);
    data.events = store.events(data.from, data.to);
    const auto chart = [&](const std::vector<HistoryTotal>& leaders) {
        std::vector<HistorySeries> series;
        for (const HistoryTotal& leader : leaders) {
            series.push_back(HistorySeries{leader.key, leader.displayName,
                                           store.points(leader.key, data.from, data.to)});
        }
        return series;
    };
    if (alone) {
        const auto total =
            std::find_if(data.totals.begin(), data.totals.end(),
                         [&](const HistoryTotal& each) { return each.key == *alone; });
        // An entity outside the span's totals is still charted, named by its key's payload.
        HistoryTotal one{*alone, alone->payload()};
        if (total != data.totals.end()) one = *total;
        data.cpuSeries = chart({one});
        // The same points serve the three charts, so the store is asked for them once.
        data.memorySeries = data.cpuSeries;
        data.diskSeries = data.cpuSeries;
    } else {
        const std::size_t shown = HistoryViewData::chartedEntities;
        data.cpuSeries = chart(leadersBy(data.totals, HistoryMeasure::cpuTime, shown));
        data.memorySeries = chart(leadersBy(data.totals, HistoryMeasure::peakMemory, shown));
        data.diskSeries = chart(diskLeaders(data.totals, shown));
    }
    // A key charted for both CPU and memory is listed twice here.
    std::vector<EntityKey> charted;
    for (const auto* list : {&data.cpuSeries, &data.memorySeries, &data.diskSeries}) {
        for (const HistorySeries& series : *list) charted.push_back(series.key);
    }
    data.colors = HistoryColors(std::move(charted));
    return data;
}

}  // namespace yipp
