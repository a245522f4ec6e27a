/*
 * Gives each event kind its word and finds the kind again from that word, and ranks usage totals
 * for a table of top apps. The words are what the events table stores as an event's kind, so
 * changing one leaves rows already written without a match. Ranking works on a copy of the totals,
 * which it sorts and cuts short.
 */
#include "core/history/history_records.hpp"

#include <algorithm>
#include <tuple>

namespace yipp {

std::string_view toString(HistoryEventKind kind) {
    switch (kind) {
        case HistoryEventKind::bark:
            return "bark";
        case HistoryEventKind::snooze:
            return "snooze";
        case HistoryEventKind::ignore:
            return "ignore";
        case HistoryEventKind::quit:
            return "quit";
        case HistoryEventKind::kill:
            return "kill";
        case HistoryEventKind::systemKill:
            return "systemKill";
        case HistoryEventKind::sleep:
            return "sleep";
        case HistoryEventKind::wake:
            return "wake";
        case HistoryEventKind::pause:
            return "pause";
        case HistoryEventKind::resume:
            return "resume";
        case HistoryEventKind::bowl:
            return "bowl";
        case HistoryEventKind::yield:
            return "yield";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "bark";
}

// Searches through toString, so both directions share one set of words. A kind left out of
// allHistoryEventKinds could be written but not read back. The match is exact: "systemkill" finds
// nothing.
std::optional<HistoryEventKind> historyEventKindFromString(std::string_view text) {
    for (const HistoryEventKind kind : allHistoryEventKinds) {
        if (toString(kind) == text) return kind;
    }
    return std::nullopt;
}

namespace {

double measured(const HistoryTotal& total, HistoryMeasure measure) {
    switch (measure) {
        case HistoryMeasure::cpuTime:
            return total.cpuCoreHours;
        case HistoryMeasure::peakMemory:
            return static_cast<double>(total.peakMemoryBytes);
        case HistoryMeasure::meanMemory:
            return static_cast<double>(total.meanMemoryBytes);
        case HistoryMeasure::diskBytes:
            return static_cast<double>(total.diskBytes);
    }
    return 0;
}

}  // namespace

std::vector<HistoryTotal> leadersBy(std::vector<HistoryTotal> totals, HistoryMeasure measure,
                                    std::size_t count) {
    std::sort(totals.begin(), totals.end(),
              [measure](const HistoryTotal& a, const HistoryTotal& b) {
                  // Negated so that one ascending comparison puts the largest use first and still
                  // runs names from A to Z: 3.0 and 1.5 core hours become -3.0 and -1.5, and -3.0
                  // sorts first. std::tie takes references, hence the named locals.
                  const double mostA = -measured(a, measure);
                  const double mostB = -measured(b, measure);
                  // Under the same name an app goes before a process; the payload settles what is
                  // still equal.
                  const int kindA = a.key.isApp() ? 0 : 1;
                  const int kindB = b.key.isApp() ? 0 : 1;
                  return std::tie(mostA, a.displayName, kindA, a.key.payload()) <
                         std::tie(mostB, b.displayName, kindB, b.key.payload());
              });
    // Without the test, resize would pad a short list with blank totals: 3 totals with a count of
    // 5 stay 3.
    if (totals.size() > count) totals.resize(count);
    return totals;
}

}  // namespace yipp
