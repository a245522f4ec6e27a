#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_records.hpp"

namespace yipp {

// Why history is not being kept.
enum class HistoryProblem {
    unwritable,  // a read-only file or folder
    full,        // the disk is full
    inUse,       // another program holds the file's lock
    failed,      // anything else SQLite reports
};

std::string_view toString(HistoryProblem problem);
// The problem in the user's words: "the disk is full".
std::string_view describe(HistoryProblem problem);

// What the history's writer asks of its file: the writes, and why they stopped.
class HistoryWriting {
public:
    virtual ~HistoryWriting() = default;

    // Opens the file anew, also after a problem; false when history cannot be kept (`problem`).
    virtual bool openForWriting() = 0;
    // One minute and its events, all or nothing.
    virtual bool write(const HistoryMinute& minute, const std::vector<HistoryEvent>& events) = 0;
    virtual bool writeEvents(const std::vector<HistoryEvent>& events) = 0;
    virtual bool prune(Date before) = 0;
    virtual bool clear() = 0;
    virtual const std::optional<HistoryProblem>& problem() const = 0;
    virtual const std::string& problemDetail() const = 0;
};

}  // namespace yipp
