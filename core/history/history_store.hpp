#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_records.hpp"
#include "core/history/history_writing.hpp"

namespace yipp {

class SqliteDatabase;
struct SqliteError;

// The usage history of the last days in "yippYippCPU/history.sqlite3" under the per-user state
// folder: per minute the machine and its heaviest entities, and the events on the same time
// line. One object per thread; a writer and readers may share the file.
class HistoryStore : public HistoryWriting {
public:
    static constexpr std::string_view relativePath = "yippYippCPU/history.sqlite3";
    static constexpr int64_t schemaVersion = 3;
    // Files of this version, from before the disk was kept, are brought up to date in place
    // when opened for writing, and read as they are until then; older ones are set aside.
    static constexpr int64_t oldestKeptVersion = 2;
    // A busy week takes a few megabytes; the cap only stops a file that grows without end.
    static constexpr int64_t defaultMaxBytes = int64_t{256} << 20;
    // A reader on another thread may hold the file a moment; waiting beats failing.
    static constexpr int defaultBusyWait = 2000;  // milliseconds

    // `busyWait`: how long a write waits for another program's lock before it gives up.
    explicit HistoryStore(std::filesystem::path file, int64_t maxBytes = defaultMaxBytes,
                          int busyWait = defaultBusyWait);
    ~HistoryStore() override;
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file, or one from another version, is moved, replacing an earlier one.
    std::filesystem::path damagedPath() const { return file_.string() + ".damaged"; }
    std::filesystem::path newerPath() const { return file_.string() + ".newer"; }
    std::filesystem::path olderPath() const { return file_.string() + ".older"; }

    // Opens the file for writing, creating it and its folder; a damaged file or one of another
    // schema is set aside and a new one started. False when history cannot be kept (`problem`);
    // a later call tries again.
    bool openForWriting() override;
    // Opens an existing file for queries only; false when there is none to read.
    bool openForReading();
    bool isOpen() const;
    const std::optional<HistoryProblem>& problem() const override { return problem_; }
    // SQLite's own words for the last failure, for the log.
    const std::string& problemDetail() const override { return problemDetail_; }

    // Adds one minute and the events since the last write, all or nothing. A failure closes
    // the store and sets `problem` until the next `openForWriting`; a damaged file is set aside
    // and the next write starts anew.
    bool write(const HistoryMinute& minute, const std::vector<HistoryEvent>& events) override;
    // Events alone, when no minute was watched (while paused, or at the end).
    bool writeEvents(const std::vector<HistoryEvent>& events) override;
    // Removes everything older than `before`.
    bool prune(Date before) override;
    // Removes everything.
    bool clear() override;

    // Queries over [from, to): empty when the store is not open.
    // The machine-wide minutes, oldest first (their usage lists empty).
    std::vector<HistoryMinute> machineMinutes(Date from, Date to) const;
    // The first `count` entities by CPU time, by peak memory, by mean memory and by disk read
    // and written (those that touched it), each at most once, most CPU time first.
    std::vector<HistoryTotal> topTotals(Date from, Date to, std::size_t count) const;
    // One entity's minutes, oldest first.
    std::vector<HistoryPoint> points(const EntityKey& key, Date from, Date to) const;
    // Every entity's minutes, oldest first, then by name.
    std::vector<HistoryPoint> allPoints(Date from, Date to) const;
    // Events in the order they happened.
    std::vector<HistoryEvent> events(Date from, Date to) const;

    // $XDG_STATE_HOME, else $HOME/.local/state.
    static std::optional<std::filesystem::path> defaultStateFolder();

private:
    enum class Check { ok, damaged, newer, older, failed };
    Check check();
    bool createSchema();
    std::optional<SqliteError> migrate();
    // Whether the open file has the disk's columns yet.
    bool keepsDisk() const;
    bool setAsideAndReopen(const std::filesystem::path& aside);
    bool fail();
    bool failWith(const SqliteError& error);
    bool runInTransaction(const auto& work);

    std::filesystem::path file_;
    int64_t maxBytes_ = defaultMaxBytes;
    int busyWait_ = defaultBusyWait;  // milliseconds
    std::unique_ptr<SqliteDatabase> db_;
    int64_t openVersion_ = 0;  // of the file when it was checked
    std::optional<HistoryProblem> problem_;
    std::string problemDetail_;
};

// The XDG rule on its own: relative or empty values do not count.
std::optional<std::filesystem::path> userStateFolder(const char* xdgStateHome, const char* home);

}  // namespace yipp
