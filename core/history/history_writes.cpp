/*
 * Writes minutes and events, and removes old or all history. Each change runs as a callable inside
 * runInTransaction, which opens the store when needed, commits if the callable returns true and
 * otherwise rolls back and closes the store. Within a minute the entities go first, because the
 * packed usage refers to them by the ids the database hands out.
 */
#include "core/history/history_columns.hpp"
#include "core/history/history_store.hpp"
#include "core/history/packed_usage.hpp"
#include "core/history/sqlite_database.hpp"

// Writing: one transaction per minute, pruning and clearing.
namespace yipp {

namespace {

using history_columns::kindText;
using history_columns::unixSeconds;

// The entity's id, made on its first minute; its name and latest minute kept current.
std::optional<int64_t> entityId(SqliteStatement& upsert, const HistoryUsage& row, int64_t minute) {
    // One prepared statement serves all rows, and SQLite accepts new bindings only after a reset.
    upsert.reset();
    upsert.bind(1, kindText(row.key))
        .bind(2, row.key.payload())
        .bind(3, row.displayName)
        .bind(4, minute);
    if (!upsert.step()) return std::nullopt;
    // Read while the row from RETURNING is still the current one.
    const int64_t id = upsert.integer(0);
    if (!upsert.run()) return std::nullopt;
    return id;
}

bool insertMinute(SqliteDatabase& db, const HistoryMinute& minute) {
    const int64_t start = unixSeconds(minute.start);
    // Updating on conflict keeps the id that earlier minutes already refer to; replacing the row
    // would hand out another. MAX keeps a minute written late from moving the entity back: 600
    // stays 600 when 540 arrives.
    SqliteStatement upsert(
        db,
        "INSERT INTO entities (kind, ident, name, last_minute) "
        "VALUES (?, ?, ?, ?) ON CONFLICT (kind, ident) DO UPDATE SET "
        "name = excluded.name, last_minute = MAX(last_minute, excluded.last_minute) "
        "RETURNING id");
    std::vector<packed_usage::PackedUsage> packed;
    packed.reserve(minute.usage.size());
    for (const HistoryUsage& row : minute.usage) {
        const auto id = entityId(upsert, row, start);
        if (!id) return false;
        packed.push_back(packed_usage::pack(*id, row));
    }
    // The start second is the primary key, so writing the same minute again replaces it instead of
    // adding a second row.
    SqliteStatement insert(db,
                           "INSERT OR REPLACE INTO minutes (start, cpu_busy, memory_pressure, "
                           "strain_memory, strain_cpu, on_battery, usage, strain_disk, "
                           "disk_bytes_per_second, usage_version) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, start)
        .bind(2, minute.cpuBusy)
        .bind(3, int64_t{static_cast<int>(minute.memoryPressure)})
        .bind(4, int64_t{minute.strain.memory})
        .bind(5, int64_t{minute.strain.cpu})
        .bind(6, int64_t{minute.onBattery})
        .bindBlob(7, packed_usage::encode(packed))
        .bind(8, int64_t{minute.strain.disk})
        .bind(9, minute.diskBytesPerSecond)
        .bind(10, packed_usage::currentVersion);
    return insert.run();
}

bool insertEvents(SqliteDatabase& db, const std::vector<HistoryEvent>& events) {
    SqliteStatement insert(db,
                           "INSERT INTO events (time, kind, entity_kind, entity_ident, name, "
                           "resource, detail) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const HistoryEvent& event : events) {
        insert.reset();
        insert.bind(1, event.time.unixSeconds()).bind(2, toString(event.kind));
        if (event.entity) {
            insert.bind(3, kindText(*event.entity)).bind(4, event.entity->payload());
        } else {
            // SQLite keeps bindings across a reset, so absent values are bound as null explicitly;
            // otherwise an event without an entity would take over the previous event's.
            insert.bindNull(3).bindNull(4);
        }
        insert.bind(5, event.displayName);
        if (event.resource) {
            insert.bind(6, toString(*event.resource));
        } else {
            insert.bindNull(6);
        }
        insert.bind(7, event.detail);
        if (!insert.run()) return false;
    }
    return true;
}

}  // namespace

bool HistoryStore::runInTransaction(const auto& work) {
    if (!isOpen()) {
        // A store that was never opened, or whose damaged file was moved away, opens here. After
        // any other failure the write is refused until openForWriting is called.
        if (problem_ || !openForWriting()) return false;
    }
    // IMMEDIATE takes the write lock at once, so another writer's lock shows up before any work is
    // done.
    if (db_->execute("BEGIN IMMEDIATE")) return fail();
    if (!work(*db_)) {
        // Roll back before reading the error away, so nothing of this write stays.
        const SqliteError error = db_->lastError();
        db_->execute("ROLLBACK");
        return failWith(error);
    }
    // A commit can fail as well and leave the transaction open, hence the rollback here too.
    if (db_->execute("COMMIT")) {
        const SqliteError error = db_->lastError();
        db_->execute("ROLLBACK");
        return failWith(error);
    }
    return true;
}

bool HistoryStore::write(const HistoryMinute& minute, const std::vector<HistoryEvent>& events) {
    return runInTransaction(
        [&](SqliteDatabase& db) { return insertMinute(db, minute) && insertEvents(db, events); });
}

bool HistoryStore::writeEvents(const std::vector<HistoryEvent>& events) {
    // Nothing to write counts as success and does not even open the file.
    if (events.empty()) return true;
    return runInTransaction([&](SqliteDatabase& db) { return insertEvents(db, events); });
}

bool HistoryStore::prune(Date before) {
    const bool pruned = runInTransaction([&](SqliteDatabase& db) {
        const int64_t start = unixSeconds(before);
        SqliteStatement minutes(db, "DELETE FROM minutes WHERE start < ?");
        SqliteStatement events(db, "DELETE FROM events WHERE time < ?");
        SqliteStatement entities(db, "DELETE FROM entities WHERE last_minute < ?");
        minutes.bind(1, start);
        events.bind(1, before.unixSeconds());
        entities.bind(1, start);
        // The limit itself is kept: with 600, a minute starting at 540 goes and one at 600 stays.
        // An entity goes once its latest minute is older than that, so no remaining minute refers
        // to a removed id.
        return minutes.run() && events.run() && entities.run();
    });
    // The order matters: after a failed transaction db_ is null.
    return pruned && !db_->execute("PRAGMA incremental_vacuum");
}

bool HistoryStore::clear() {
    const bool cleared = runInTransaction([](SqliteDatabase& db) {
        for (const char* table : {"minutes", "events", "entities"}) {
            // SQL parameters cannot stand for table names, so the names are joined in from the
            // fixed list above.
            SqliteStatement remove(db, std::string("DELETE FROM ") + table);
            if (!remove.run()) return false;
        }
        return true;
    });
    return cleared && !db_->execute("PRAGMA incremental_vacuum");
}

}  // namespace yipp
