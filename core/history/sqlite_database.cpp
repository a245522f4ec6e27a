/*
 * Wraps a SQLite connection and its prepared statements, and sorts SQLite's many result codes into
 * the few cases callers act on. A statement that fails to prepare or step hands its code to the
 * database, which classifies it and copies the message at once, so the error outlives the
 * statement. A failed open leaves a null handle, and statements made on it are failed from the
 * start. Each statement refers to its database, so it must be destroyed before the database is.
 */
#include "core/history/sqlite_database.hpp"

#include <sqlite3.h>

#include <cerrno>

namespace yipp {

namespace {

// A full disk often reaches SQLite as a failed write, sync or shared-memory grow.
SqliteFailure classifyErrno(int systemErrno) {
    switch (systemErrno) {
        case ENOSPC:
        case EDQUOT:
            return SqliteFailure::full;
        case EROFS:
        case EACCES:
        case EPERM:
            return SqliteFailure::readOnly;
        default:
            return SqliteFailure::other;
    }
}

}  // namespace

SqliteFailure classify(int sqliteCode, int systemErrno) {
    // The low byte is the primary code. The connection turns on extended codes, so
    // SQLITE_BUSY_SNAPSHOT arrives as 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (sqliteCode & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return SqliteFailure::damaged;
        case SQLITE_FULL:
            return SqliteFailure::full;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return SqliteFailure::readOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SqliteFailure::busy;
        case SQLITE_IOERR:
            // An I/O error alone does not tell a full disk from a protected one; the system's
            // errno does. With the default of 0 the result is `other`.
            return classifyErrno(systemErrno);
        default:
            return SqliteFailure::other;
    }
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, std::string_view sql) : db_(db) {
    if (db.handle() == nullptr) {
        // No failure is noted here, since `lastError` already answers with the reason the file did
        // not open.
        failed_ = true;
        return;
    }
    // The length is passed because the view need not end in a zero. Only the first statement in
    // `sql` is prepared; the rest is ignored.
    const int code = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()),
                                        &statement_, nullptr);
    if (code != SQLITE_OK) {
        fail(code);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

void SqliteStatement::fail(int code) {
    failed_ = true;
    db_.noteFailure(code);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bound(int code) {
    // Only the flag is set; the database's last failure stays as it was.
    if (code != SQLITE_OK) failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    // Without a prepared statement the bind is skipped, so a chain of binds can run on and the
    // failure shows at `step` or `run`.
    return statement_ ? bound(sqlite3_bind_double(statement_, index, value)) : *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    return statement_ ? bound(sqlite3_bind_int64(statement_, index, value)) : *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
    if (!statement_) return *this;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before the
    // statement is stepped.
    return bound(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                   SQLITE_TRANSIENT));
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view bytes) {
    if (!statement_) return *this;
    return bound(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT));
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    return statement_ ? bound(sqlite3_bind_null(statement_, index)) : *this;
}

bool SqliteStatement::step() {
    // A failed bind stops the statement here, so it never runs with a parameter left as NULL by
    // mistake.
    if (statement_ == nullptr || failed_) return false;
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code != SQLITE_DONE) fail(code);
    return false;
}

bool SqliteStatement::run() {
    while (step()) {
    }
    return !failed_;
}

void SqliteStatement::reset() {
    if (statement_ == nullptr) return;
    // The result is ignored: it only repeats the error of the last step, which `step` has already
    // noted.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    // Allows another round after a failed bind or step; bindings are cleared too, so each
    // parameter must be bound again.
    failed_ = false;
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
    // The text must be fetched before its size, as fetching may convert the value and change its
    // length. The pointer lasts only until the next step or conversion, hence the copy.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    // NULL and an empty value both come back as an empty string; `isNull` tells them apart.
    if (bytes == nullptr || size <= 0) return {};
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::string SqliteStatement::blob(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    if (bytes == nullptr || size <= 0) return {};
    return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, bool create, int busyWait) {
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so two threads must not use it at
    // the same time.
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, and it holds the reason. That
        // must be read before the close below; a null handle leaves only the general text for the
        // code.
        const int systemErrno = db_ ? sqlite3_system_errno(db_) : 0;
        openError_ = SqliteError{classify(code, systemErrno),
                                 db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyWait);
}

SqliteDatabase::~SqliteDatabase() {
    // `sqlite3_close` refuses while a statement is not finalised, which would leave the connection
    // open.
    sqlite3_close(db_);
}

std::optional<SqliteError> SqliteDatabase::execute(std::string_view sql) {
    // `sqlite3_exec` needs text that ends in a zero, which a view does not promise.
    const std::string text(sql);
    const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        noteFailure(code);
        return lastError();
    }
    return std::nullopt;
}

std::optional<int64_t> SqliteDatabase::integer(std::string_view sql) {
    SqliteStatement statement(*this, sql);
    // Also empty when the query has no rows, in which case `lastError` still holds whatever failed
    // earlier. A NULL in the first column reads as 0.
    if (!statement.step()) return std::nullopt;
    return statement.integer(0);
}

bool SqliteDatabase::isReadOnly() const {
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

SqliteError SqliteDatabase::lastError() const {
    if (db_ == nullptr) return openError_.value_or(SqliteError{});
    return lastFailure_.value_or(SqliteError{});
}

void SqliteDatabase::noteFailure(int sqliteCode) {
    // Read at once and copied below, because the next call on the connection may replace the
    // message.
    const char* message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(sqliteCode);
    const int systemErrno = db_ ? sqlite3_system_errno(db_) : 0;
    lastFailure_ = SqliteError{classify(sqliteCode, systemErrno), message ? message : ""};
}

}  // namespace yipp
