/*
 * Maps event kinds to the texts read from the events table and back. The history queries count
 * 'bark', 'kill' and 'systemKill' by these spellings, so a changed text would no longer match
 * stored rows.
 */
#include "core/history/history_records.hpp"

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
    }
    return "bark";
}

// Searches through toString, so both directions agree; a kind left out of allHistoryEventKinds
// would not be found.
std::optional<HistoryEventKind> historyEventKindFromString(std::string_view text) {
    for (const HistoryEventKind kind : allHistoryEventKinds) {
        if (toString(kind) == text) return kind;
    }
    return std::nullopt;
}

}  // namespace yipp
