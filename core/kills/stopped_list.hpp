#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/common/date.hpp"
#include "core/kills/kill_report.hpp"
#include "core/settings/calendar.hpp"

namespace yipp {

// One kill of the system's as the popover lists it.
struct StoppedEntry {
    uint64_t id = 0;  // never reused within a run
    KillReport report;
    Date at;  // when the dog noticed it

    friend bool operator==(const StoppedEntry&, const StoppedEntry&) = default;
};

// The day's last kills, newest first, and the one the popover's notice line shows until the
// user dismisses it. Nothing here outlives the run: a restart starts with an empty list.
class StoppedList {
public:
    static constexpr std::size_t maxKept = 5;

    // One tick's kills; the first named one (else the first) becomes the notice.
    void add(const std::vector<KillReport>& reports, Date at);
    // Drops kills from before today. True when something went.
    bool prune(Date now, const Calendar& calendar);
    // True when there was a notice.
    bool dismissNotice();

    const std::vector<StoppedEntry>& entries() const { return entries_; }
    const std::optional<StoppedEntry>& notice() const { return notice_; }

private:
    std::vector<StoppedEntry> entries_;
    std::optional<StoppedEntry> notice_;  // kept past midnight: it goes only when dismissed
    uint64_t nextID_ = 1;
};

}  // namespace yipp
