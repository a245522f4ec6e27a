#include "core/history/history_columns.hpp"
#include "core/history/history_store.hpp"
#include "core/history/sqlite_database.hpp"

// Reading: the time line of a span, its heaviest entities and its events.
namespace yipp {

namespace {

using history_columns::keyFrom;
using history_columns::unixSeconds;

constexpr std::string_view usageColumns =
    "SELECT u.minute, e.kind, e.ident, e.name, u.cpu_mean, u.cpu_peak, u.memory_mean, "
    "u.memory_peak FROM usage u JOIN entities e ON e.id = u.entity ";

uint64_t asBytes(int64_t value) {
    return value < 0 ? 0 : static_cast<uint64_t>(value);
}

Date dateFromUnix(double seconds) {
    return Date::fromUnix(seconds);
}

HistoryPoint pointFrom(const SqliteStatement& row) {
    HistoryPoint point;
    point.start = dateFromUnix(static_cast<double>(row.integer(0)));
    point.usage.key = keyFrom(row.text(1), row.text(2));
    point.usage.displayName = row.text(3);
    point.usage.meanCpuPercent = row.real(4);
    point.usage.peakCpuPercent = row.real(5);
    point.usage.meanMemoryBytes = asBytes(row.integer(6));
    point.usage.peakMemoryBytes = asBytes(row.integer(7));
    return point;
}

std::vector<HistoryPoint> readPoints(SqliteStatement& query) {
    std::vector<HistoryPoint> points;
    while (query.step()) points.push_back(pointFrom(query));
    return points;
}

HistoryEvent eventFrom(const SqliteStatement& row) {
    HistoryEvent event;
    event.time = dateFromUnix(row.real(0));
    event.kind = historyEventKindFromString(row.text(1)).value_or(HistoryEventKind::bark);
    if (!row.isNull(2)) event.entity = keyFrom(row.text(2), row.text(3));
    event.displayName = row.text(4);
    if (!row.isNull(5)) event.resource = resourceFromString(row.text(5));
    event.detail = row.text(6);
    return event;
}

}  // namespace

std::vector<HistoryMinute> HistoryStore::machineMinutes(Date from, Date to) const {
    if (!isOpen()) return {};
    SqliteStatement query(*db_,
                          "SELECT start, cpu_busy, memory_pressure, strain_memory, strain_cpu, "
                          "on_battery FROM minutes WHERE start >= ? AND start < ? ORDER BY start");
    query.bind(1, unixSeconds(from)).bind(2, unixSeconds(to));
    std::vector<HistoryMinute> minutes;
    while (query.step()) {
        HistoryMinute minute;
        minute.start = dateFromUnix(static_cast<double>(query.integer(0)));
        minute.cpuBusy = query.real(1);
        minute.memoryPressure =
            memoryPressureFromInt(query.integer(2)).value_or(MemoryPressure::normal);
        minute.strain = Strain{query.integer(3) != 0, query.integer(4) != 0};
        minute.onBattery = query.integer(5) != 0;
        minutes.push_back(std::move(minute));
    }
    return minutes;
}

std::vector<HistoryTotal> HistoryStore::topTotals(Date from, Date to, std::size_t count) const {
    if (!isOpen()) return {};
    // A minute's mean CPU percent over 60 seconds is mean ÷ 100 × 60 core-seconds; the actual
    // minute length (the recording period) is the gap to the next minute, so it is taken as the
    // smallest spacing seen, falling back to 60.
    SqliteStatement query(
        *db_,
        "WITH span AS (SELECT u.entity, SUM(u.cpu_mean) AS cpu, MAX(u.memory_peak) AS peak "
        "  FROM usage u WHERE u.minute >= ?1 AND u.minute < ?2 GROUP BY u.entity), "
        "ev AS (SELECT entity_kind, entity_ident, "
        "  SUM(kind = 'bark') AS barks, SUM(kind IN ('kill', 'systemKill')) AS kills "
        "  FROM events WHERE time >= ?1 AND time < ?2 AND entity_kind IS NOT NULL "
        "  GROUP BY entity_kind, entity_ident), "
        "step AS (SELECT COALESCE((SELECT MIN(b.start - a.start) FROM minutes a "
        "  JOIN minutes b ON b.start > a.start AND b.start <= a.start + 60 "
        "  WHERE a.start >= ?1 AND a.start < ?2), 60) AS seconds) "
        "SELECT e.kind, e.ident, e.name, span.cpu * step.seconds / 360000.0, span.peak, "
        "  COALESCE(ev.barks, 0), COALESCE(ev.kills, 0) "
        "FROM span JOIN entities e ON e.id = span.entity CROSS JOIN step "
        "LEFT JOIN ev ON ev.entity_kind = e.kind AND ev.entity_ident = e.ident "
        "ORDER BY span.cpu DESC, e.name LIMIT ?3");
    query.bind(1, unixSeconds(from)).bind(2, unixSeconds(to)).bind(3, static_cast<int64_t>(count));
    std::vector<HistoryTotal> totals;
    while (query.step()) {
        totals.push_back(HistoryTotal{keyFrom(query.text(0), query.text(1)), query.text(2),
                                      query.real(3), asBytes(query.integer(4)), query.integer(5),
                                      query.integer(6)});
    }
    return totals;
}

std::vector<HistoryPoint> HistoryStore::points(const EntityKey& key, Date from, Date to) const {
    if (!isOpen()) return {};
    SqliteStatement query(*db_, std::string(usageColumns) +
                                    "WHERE e.kind = ? AND e.ident = ? AND u.minute >= ? AND "
                                    "u.minute < ? ORDER BY u.minute");
    query.bind(1, history_columns::kindText(key))
        .bind(2, key.payload())
        .bind(3, unixSeconds(from))
        .bind(4, unixSeconds(to));
    return readPoints(query);
}

std::vector<HistoryPoint> HistoryStore::allPoints(Date from, Date to) const {
    if (!isOpen()) return {};
    SqliteStatement query(*db_, std::string(usageColumns) +
                                    "WHERE u.minute >= ? AND u.minute < ? "
                                    "ORDER BY u.minute, e.name, e.kind, e.ident");
    query.bind(1, unixSeconds(from)).bind(2, unixSeconds(to));
    return readPoints(query);
}

std::vector<HistoryEvent> HistoryStore::events(Date from, Date to) const {
    if (!isOpen()) return {};
    SqliteStatement query(*db_,
                          "SELECT time, kind, entity_kind, entity_ident, name, resource, detail "
                          "FROM events WHERE time >= ? AND time < ? ORDER BY time, rowid");
    query.bind(1, from.unixSeconds()).bind(2, to.unixSeconds());
    std::vector<HistoryEvent> events;
    while (query.step()) events.push_back(eventFrom(query));
    return events;
}

}  // namespace yipp
