#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_records.hpp"

namespace yipp {

// A span of history as CSV for spreadsheets: a header, then per minute one row for the machine
// and one per entity, and one row per event, in time order (a minute's rows before the events
// in it). Times are UTC in ISO 8601; lines end in CRLF, as RFC 4180 has it.
std::string historyCSV(const std::vector<HistoryMinute>& machine,
                       const std::vector<HistoryPoint>& points,
                       const std::vector<HistoryEvent>& events);

// One field, quoted when it holds a comma, a quote or a line break. Text a spreadsheet would
// run as a formula (starting with =, +, -, @) gets a leading apostrophe.
std::string csvField(std::string_view text);

// "2023-11-14T22:14:00Z", to the second.
std::string isoTime(Date date);

}  // namespace yipp
