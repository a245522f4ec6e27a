/*
 * Keeps a capped list of kills, newest first, and one notice about the latest batch. `add` fills
 * both, while `prune` ages only the list, so the notice stands until it is dismissed or a later
 * batch replaces it.
 */
#include "core/kills/stopped_list.hpp"

#include <algorithm>

namespace yipp {

namespace {

constexpr double day = 86'400;  // seconds

}  // namespace

void StoppedList::add(const std::vector<KillReport>& reports, Date at) {
    if (reports.empty()) return;
    std::vector<StoppedEntry> added;
    for (const KillReport& report : reports) added.push_back({nextID_++, report, at});
    const auto named = std::find_if(added.begin(), added.end(), [](const StoppedEntry& entry) {
        return entry.report.isNamed();
    });
    notice_ = named != added.end() ? *named : added.front();
    // The reversed range puts the newest on top: adding A and B to a list holding C gives B, A, C,
    // and the cut below drops from the oldest end.
    entries_.insert(entries_.begin(), added.rbegin(), added.rend());
    if (entries_.size() > maxKept) entries_.resize(maxKept);
}

bool StoppedList::prune(Date now, const Calendar& calendar) {
    const auto before = entries_.size();
    std::erase_if(entries_, [&](const StoppedEntry& entry) {
        // The day of a kill ends at the next local midnight; without a calendar, a day later.
        const Date end = calendar.nextDate(entry.at, 0, 0, 0).value_or(entry.at.adding(day));
        return now >= end;
    });
    return entries_.size() != before;
}

bool StoppedList::dismissNotice() {
    if (!notice_) return false;
    notice_.reset();
    return true;
}

}  // namespace yipp
