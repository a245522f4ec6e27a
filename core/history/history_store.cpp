/*
 * Opens the history database, checks it, brings it up to the current schema and decides what
 * becomes of a file that cannot be used. For writing, check() gives a verdict, after which
 * createSchema prepares the file or setAsideAndReopen renames it and starts another. check() has
 * to come before createSchema, because it records in openVersion_ whether a migration is due. A
 * failure drops db_, so isOpen turns false, and problem_ holds the reason unless the file was
 * damaged and moved away.
 */
#include "core/history/history_store.hpp"

#include <cstdlib>
#include <system_error>

#include "core/history/sqlite_database.hpp"

namespace yipp {

namespace {

// Incremental auto-vacuum must be chosen before the first table; it lets pruning give pages
// back to the disk a few at a time.
constexpr std::string_view schema = R"sql(
PRAGMA auto_vacuum = INCREMENTAL;
BEGIN;
CREATE TABLE IF NOT EXISTS minutes (
    start INTEGER PRIMARY KEY,      -- Unix seconds
    cpu_busy REAL NOT NULL,         -- fraction of all CPU time, 0-1
    memory_pressure INTEGER NOT NULL,
    strain_memory INTEGER NOT NULL,
    strain_cpu INTEGER NOT NULL,
    on_battery INTEGER NOT NULL,
    usage BLOB NOT NULL,            -- the heaviest entities, packed (packed_usage.hpp)
    strain_disk INTEGER NOT NULL DEFAULT 0,
    disk_bytes_per_second REAL NOT NULL DEFAULT 0,
    usage_version INTEGER NOT NULL DEFAULT 1  -- the packed form of usage
);
CREATE TABLE IF NOT EXISTS entities (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,             -- "app" or "process"
    ident TEXT NOT NULL,            -- desktop file id or executable path
    name TEXT NOT NULL,
    last_minute INTEGER NOT NULL,   -- minutes.start of its latest use
    UNIQUE (kind, ident)
);
CREATE TABLE IF NOT EXISTS events (
    time REAL NOT NULL,             -- Unix seconds
    kind TEXT NOT NULL,
    entity_kind TEXT,
    entity_ident TEXT,
    name TEXT NOT NULL,
    resource TEXT,
    detail TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS events_by_time ON events (time);
PRAGMA user_version = 3;
COMMIT;
)sql";

// Version 2 had neither the disk nor a packed form other than the first; its rows keep
// reading as they were written.
constexpr std::string_view migrationFromVersion2 = R"sql(
BEGIN IMMEDIATE;
ALTER TABLE minutes ADD COLUMN strain_disk INTEGER NOT NULL DEFAULT 0;
ALTER TABLE minutes ADD COLUMN disk_bytes_per_second REAL NOT NULL DEFAULT 0;
ALTER TABLE minutes ADD COLUMN usage_version INTEGER NOT NULL DEFAULT 1;
PRAGMA user_version = 3;
COMMIT;
)sql";

std::optional<std::filesystem::path> absolutePath(const char* value) {
    // An empty value fails the slash test too, since its first character is the terminating null.
    if (value == nullptr || *value != '/') return std::nullopt;
    return std::filesystem::path(value);
}

// Moves the database with its "-wal" and "-shm" companions, because the write-ahead log can hold
// committed pages that are not in the main file yet. The database must be closed first. Errors are
// passed over here; setAsideAndReopen notices a failed move when it checks the file again.
void moveAside(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path source = from.string() + suffix;
        std::filesystem::path target = to.string() + suffix;
        // Removed even when there is no source, so that a log from an earlier set-aside file never
        // ends up beside a database it does not belong to.
        std::filesystem::remove(target, ignored);
        if (std::filesystem::exists(source, ignored)) {
            std::filesystem::rename(source, target, ignored);
        }
    }
}

// Damage has no case here and would come out as failed; failWith deals with it before asking.
HistoryProblem problemFor(SqliteFailure failure) {
    switch (failure) {
        case SqliteFailure::full:
            return HistoryProblem::full;
        case SqliteFailure::readOnly:
            return HistoryProblem::unwritable;
        case SqliteFailure::busy:
            return HistoryProblem::inUse;
        default:
            return HistoryProblem::failed;
    }
}

}  // namespace

HistoryStore::HistoryStore(std::filesystem::path file, int64_t maxBytes, int busyWait)
    : file_(std::move(file)), maxBytes_(maxBytes), busyWait_(busyWait) {}

// Defined here, where SqliteDatabase is a complete type; the header only declares it, and
// unique_ptr needs the whole type to delete it.
HistoryStore::~HistoryStore() = default;

bool HistoryStore::isOpen() const {
    return db_ && db_->isOpen();
}

bool HistoryStore::openForWriting() {
    db_.reset();
    // Forgetting the old problem is what lets writes go on after a failure: runInTransaction
    // refuses to reopen the file by itself while one is set.
    problem_.reset();
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error) {
        problem_ = error == std::errc::no_space_on_device ? HistoryProblem::full
                                                          : HistoryProblem::unwritable;
        problemDetail_ = "creating " + file_.parent_path().string() + ": " + error.message();
        return false;
    }
    db_ = std::make_unique<SqliteDatabase>(file_, true, busyWait_);
    // The first three verdicts are about the file's contents and end in a rename. A failed check,
    // from a lock for instance, says nothing about the contents, so it does not condemn the file.
    switch (check()) {
        case Check::damaged:
            return setAsideAndReopen(damagedPath());
        case Check::newer:
            return setAsideAndReopen(newerPath());
        case Check::older:
            return setAsideAndReopen(olderPath());
        case Check::failed:
            return fail();
        case Check::ok:
            break;
    }
    return createSchema();
}

// Sets nothing aside and leaves problem_ as it was: a file that a reader cannot use is the
// writer's to handle. A version 2 file passes and is read without migration.
bool HistoryStore::openForReading() {
    db_.reset();
    std::error_code ignored;
    if (!std::filesystem::exists(file_, ignored)) return false;
    db_ = std::make_unique<SqliteDatabase>(file_, false, busyWait_);
    if (check() != Check::ok) {
        db_.reset();
        return false;
    }
    return true;
}

HistoryStore::Check HistoryStore::check() {
    if (!db_->isOpen()) {
        const auto& error = db_->openError();
        return error && error->failure == SqliteFailure::damaged ? Check::damaged : Check::failed;
    }
    const auto version = db_->integer("PRAGMA user_version");
    if (!version) {
        return db_->lastError().failure == SqliteFailure::damaged ? Check::damaged : Check::failed;
    }
    // With versions 2 to 3 kept, 4 is newer and 1 is older, while 0, 2 and 3 go on to the page
    // check. Testing the version first spares a file of another schema that longer scan.
    if (*version > schemaVersion) return Check::newer;
    // Version 0 is a file without tables yet; the tables of version 1 have another shape, which
    // this version cannot write into.
    if (*version != 0 && *version < oldestKeptVersion) return Check::older;
    openVersion_ = *version;
    SqliteStatement quickCheck(*db_, "PRAGMA quick_check");
    // SQLite answers with the single row "ok" for a sound file and with descriptions of the faults
    // otherwise. A step that failed for a reason other than damage proves nothing about the pages,
    // so it counts as failed.
    if (!quickCheck.step() || quickCheck.text(0) != "ok") {
        return quickCheck.failed() && db_->lastError().failure != SqliteFailure::damaged
                   ? Check::failed
                   : Check::damaged;
    }
    return Check::ok;
}

bool HistoryStore::createSchema() {
    if (auto error = db_->execute("PRAGMA journal_mode = WAL")) {
        problemDetail_ = error->message;
        problem_ = problemFor(error->failure);
        db_.reset();
        return false;
    }
    // SQLite can fall back to a read-only connection when asked for a writable one, so a
    // successful open does not yet mean that writes will work.
    if (db_->isReadOnly()) {
        problem_ = HistoryProblem::unwritable;
        problemDetail_ = file_.string() + " is read-only";
        db_.reset();
        return false;
    }
    // In WAL mode this syncs at checkpoints only: a crash may lose the last minutes, never
    // the file's consistency, and a minute's write costs no disk flush.
    if (db_->execute("PRAGMA synchronous = NORMAL")) return fail();
    // The cap counts pages, not bytes: 256 MiB at 4096 bytes a page gives 65536. SQLite does not
    // store it in the file, so each open for writing sets it again.
    const int64_t pageSize = db_->integer("PRAGMA page_size").value_or(4096);
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(maxBytes_ / pageSize);
    if (db_->execute(cap)) return fail();
    // Must come before the schema script: CREATE TABLE IF NOT EXISTS adds no columns to an
    // existing table, yet the script would still mark the file as version 3.
    if (openVersion_ == oldestKeptVersion) {
        if (const auto error = migrate()) {
            // A lock, a full disk or a read-only file leave the file at version 2, tried again
            // with the next open; tables that cannot take the new columns are not version 2's.
            if (error->failure == SqliteFailure::other) return setAsideAndReopen(olderPath());
            return failWith(*error);
        }
    }
    if (db_->execute(schema)) return fail();
    openVersion_ = schemaVersion;
    return true;
}

std::optional<SqliteError> HistoryStore::migrate() {
    auto error = db_->execute(migrationFromVersion2);
    // Nothing of a half-done migration stays.
    if (error) db_->execute("ROLLBACK");
    return error;
}

// A reader may have opened the file at version 2 before a writer migrated it, so an old answer is
// asked for again, while version 3 is taken as final.
bool HistoryStore::keepsDisk() const {
    return openVersion_ >= schemaVersion ||
           db_->integer("PRAGMA user_version").value_or(0) >= schemaVersion;
}

bool HistoryStore::setAsideAndReopen(const std::filesystem::path& aside) {
    // Closed before the rename, so that no connection still holds the files being moved.
    db_.reset();
    moveAside(file_, aside);
    db_ = std::make_unique<SqliteDatabase>(file_, true, busyWait_);
    // If the rename did not work, the old file gets its old verdict again and the attempt ends
    // here instead of looping. A new file reads as version 0, so createSchema skips the migration.
    if (check() != Check::ok) return fail();
    return createSchema();
}

bool HistoryStore::fail() {
    // The conditional yields a copy of the error, which failWith can still read after it has
    // closed the database.
    return failWith(db_ ? db_->lastError() : SqliteError{});
}

bool HistoryStore::failWith(const SqliteError& error) {
    problemDetail_ = error.message;
    const bool damaged = error.failure == SqliteFailure::damaged;
    db_.reset();
    if (damaged) {
        // The next write starts a new file; this one is kept for whoever wants to look.
        moveAside(file_, damagedPath());
        // With no problem left set, the next write opens a new file by itself; any other failure
        // waits for a call to openForWriting.
        problem_.reset();
        return false;
    }
    problem_ = problemFor(error.failure);
    return false;
}

}  // namespace yipp

namespace yipp {

std::optional<std::filesystem::path> userStateFolder(const char* xdgStateHome, const char* home) {
    // With XDG_STATE_HOME set to "state" and HOME to "/home/me", the relative value is passed over
    // and the result is "/home/me/.local/state".
    if (auto xdg = absolutePath(xdgStateHome)) return xdg;
    if (auto homeFolder = absolutePath(home)) return *homeFolder / ".local/state";
    return std::nullopt;
}

std::optional<std::filesystem::path> HistoryStore::defaultStateFolder() {
    return userStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

}  // namespace yipp
