#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/history/history_writing.hpp"

namespace yipp {

// Writes the history's minutes into its file and removes what is older than the days to keep
// once an hour. What the file cannot take (a lock held by another program, a full disk, a
// read-only folder) is held in memory, oldest first, until a retry gets it in; the history is
// paused meanwhile and resumes with nothing lost, up to `maxHeld` writes.
class HistoryKeeper {
public:
    // Four hours of minutes: a few megabytes at most, and most nights of a full disk.
    static constexpr std::size_t maxHeld = 240;
    static constexpr double pruneInterval = 3600;  // seconds

    // Makes the store on first use; none, or a maker that makes none: nowhere to keep history.
    using MakeStore = std::function<std::unique_ptr<HistoryWriting>()>;

    explicit HistoryKeeper(MakeStore makeStore);

    // Writes at once while history is kept; while it is paused, holds the write for `retry`.
    void write(std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events,
               int64_t keepDays, Date now);
    // Opens the file anew and writes what is held; `problem` says whether it worked.
    void retry(Date now);
    // Removes every row, and whatever is held; false when the file could not be cleared.
    bool clear();

    // Why history is paused; none while it is kept.
    const std::optional<HistoryProblem>& problem() const { return problem_; }
    // The store's own words for the problem, for the log.
    const std::string& problemDetail() const { return problemDetail_; }
    std::size_t heldCount() const { return held_.size(); }
    // Held writes given up for room since the last call; they are lost.
    std::size_t takeDropped();

private:
    struct Held {
        std::optional<HistoryMinute> minute;
        std::vector<HistoryEvent> events;
    };

    HistoryWriting* store();
    void hold(Held write);
    // Writes the held writes in order, stopping at the first that fails.
    void writeHeld(Date now);
    bool writeOne(HistoryWriting& store, const Held& write);
    void pruneWhenDue(HistoryWriting& store, Date now);
    void noteProblem(std::optional<HistoryProblem> problem);

    MakeStore makeStore_;
    std::unique_ptr<HistoryWriting> store_;
    std::deque<Held> held_;
    std::size_t dropped_ = 0;
    int64_t keepDays_ = 7;
    std::optional<Date> lastPrune_;
    std::optional<HistoryProblem> problem_;
    std::string problemDetail_;
};

}  // namespace yipp
