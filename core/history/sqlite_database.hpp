#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace yipp {

// What went wrong with the database file, as far as the caller must tell the cases apart.
enum class SqliteFailure {
    other,
    damaged,   // not a database, or a corrupt one
    full,      // the disk (or the file's size cap) is full
    readOnly,  // the file or its folder cannot be written
    busy,      // another connection holds the file's lock
};

struct SqliteError {
    SqliteFailure failure = SqliteFailure::other;
    std::string message;
};

class SqliteDatabase;

// One prepared statement; binds by position from 1 and reads columns from 0.
class SqliteStatement {
public:
    // A statement that fails to prepare or to step leaves its error with `db`.
    SqliteStatement(SqliteDatabase& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return statement_ != nullptr; }
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind(int index, std::string_view value);
    SqliteStatement& bindBlob(int index, std::string_view bytes);
    SqliteStatement& bindNull(int index);
    // True while a row is ready; false at the end or on an error (see `failed`).
    bool step();
    // Steps to the end; false on an error.
    bool run();
    void reset();
    bool failed() const { return failed_; }

    double real(int column) const;
    int64_t integer(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;
    bool isNull(int column) const;

private:
    void fail(int code);
    // Notes a failed bind, which makes the next step fail.
    SqliteStatement& bound(int code);

    SqliteDatabase& db_;
    sqlite3_stmt* statement_ = nullptr;
    bool failed_ = false;
};

// An open connection to one database file. Not shared between threads.
class SqliteDatabase {
public:
    // Opens (creating when `create`) the file; `error()` says why when it did not open. Where
    // another connection holds the lock, a statement waits up to `busyWait` milliseconds.
    SqliteDatabase(const std::filesystem::path& file, bool create, int busyWait = 2000);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    // True when SQLite could open the file for reading only.
    bool isReadOnly() const;
    // Runs statements without results; returns the error, or none.
    std::optional<SqliteError> execute(std::string_view sql);
    // The first column of the first row of a query, or the error.
    std::optional<int64_t> integer(std::string_view sql);
    // The last failure of a statement or a call, classified; kept until the next one, since
    // SQLite forgets its own once the statement is finalised.
    SqliteError lastError() const;
    void noteFailure(int sqliteCode);
    const std::optional<SqliteError>& openError() const { return openError_; }

private:
    sqlite3* db_ = nullptr;
    std::optional<SqliteError> openError_;
    std::optional<SqliteError> lastFailure_;
};

// `systemErrno` is what the operating system said, where SQLite reports only an I/O error.
SqliteFailure classify(int sqliteCode, int systemErrno = 0);

}  // namespace yipp
