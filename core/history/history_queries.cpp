/*
 * Answers questions about a span of time from the SQLite file: the machine's minutes, the heaviest
 * entities, usage points and events. The usage of a minute is one packed blob that names entities
 * by id, so topTotals, points and allPoints decode the minutes of the span and join them in memory
 * with the entities table. Events are plain rows that carry their own entity kind and ident. Spans
 * include their start and exclude their end, so neighbouring spans share no row. Each public query
 * returns an empty list when the store is not open.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "core/history/history_columns.hpp"
#include "core/history/history_store.hpp"
#include "core/history/packed_usage.hpp"
#include "core/history/sqlite_database.hpp"

// Reading: the time line of a span, its heaviest entities and its events.
namespace yipp {

namespace {

using history_columns::keyFrom;
using history_columns::unixSeconds;
using packed_usage::PackedUsage;

// What the entities table holds for one id; packed usage carries only the id.
struct NamedEntity {
    EntityKey key;
    std::string displayName;
};

// One row of the minutes table with its blob decoded. The usage may be empty, yet the minute still
// counts towards averages and the recording period.
struct PackedMinute {
    int64_t start = 0;  // Unix seconds
    std::vector<PackedUsage> usage;
};

Date dateFromUnix(double seconds) {
    return Date::fromUnix(seconds);
}

// Loads the whole table once, so that joining many minutes needs no query per usage.
std::map<int64_t, NamedEntity> namedEntities(SqliteDatabase& db) {
    SqliteStatement query(db, "SELECT id, kind, ident, name FROM entities");
    std::map<int64_t, NamedEntity> entities;
    while (query.step()) {
        entities.emplace(query.integer(0),
                         NamedEntity{keyFrom(query.text(1), query.text(2)), query.text(3)});
    }
    return entities;
}

// A minute whose packed usage cannot be read counts as one without entities. A file from
// before the disk was kept has only the first form.
std::vector<PackedMinute> packedMinutes(SqliteDatabase& db, Date from, Date to, bool keepsDisk) {
    // Without the version column its place is taken by a constant, so the third result column is
    // there for decode either way.
    const std::string form =
        keepsDisk ? "usage_version" : std::to_string(packed_usage::withoutDisk);
    SqliteStatement query(db, "SELECT start, usage, " + form +
                                  " FROM minutes WHERE start >= ? AND start < ? ORDER BY start");
    query.bind(1, unixSeconds(from)).bind(2, unixSeconds(to));
    std::vector<PackedMinute> minutes;
    while (query.step()) {
        minutes.push_back(
            PackedMinute{query.integer(0), packed_usage::decode(query.blob(1), query.integer(2))
                                               .value_or(std::vector<PackedUsage>{})});
    }
    return minutes;
}

// The recording period: the smallest gap between minutes of the span, 60 s at most.
double minuteSeconds(const std::vector<PackedMinute>& minutes) {
    int64_t seconds = 60;
    for (std::size_t i = 1; i < minutes.size(); ++i) {
        const int64_t gap = minutes[i].start - minutes[i - 1].start;
        // Two equal starts would otherwise make the period 0, and every CPU time and disk total
        // with it.
        if (gap > 0) seconds = std::min(seconds, gap);
    }
    return static_cast<double>(seconds);
}

// A minute at x KiB per second read and wrote x × 1024 × the minute's seconds.
uint64_t diskBytes(uint64_t kibPerSecondOverMinutes, double secondsPerMinute) {
    const double bytes = static_cast<double>(kibPerSecondOverMinutes) * 1024 * secondsPerMinute;
    constexpr auto largest = static_cast<double>(std::numeric_limits<uint64_t>::max());
    return bytes < largest ? static_cast<uint64_t>(bytes) : std::numeric_limits<uint64_t>::max();
}

HistoryPoint pointFrom(int64_t start, const PackedUsage& packed, const NamedEntity& entity) {
    HistoryPoint point{dateFromUnix(static_cast<double>(start)), {}};
    point.usage.key = entity.key;
    point.usage.displayName = entity.displayName;
    packed_usage::unpack(packed, point.usage);
    return point;
}

using EventCounts = std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>>;

// Barks and kills per entity (kind, ident) over the span.
EventCounts eventCounts(SqliteDatabase& db, Date from, Date to) {
    // A comparison is 1 or 0 in SQLite, so each SUM counts the rows that match. Events without an
    // entity are left out, as there is no total to add them to.
    SqliteStatement query(db,
                          "SELECT entity_kind, entity_ident, SUM(kind = 'bark'), "
                          "SUM(kind IN ('kill', 'systemKill')) FROM events "
                          "WHERE time >= ? AND time < ? AND entity_kind IS NOT NULL "
                          "GROUP BY entity_kind, entity_ident");
    query.bind(1, from.unixSeconds()).bind(2, to.unixSeconds());
    EventCounts counts;
    while (query.step()) {
        counts[{query.text(0), query.text(1)}] = {query.integer(2), query.integer(3)};
    }
    return counts;
}

// Reads columns by position, so it depends on the order of the SELECT in HistoryStore::events. A
// kind that is not recognised becomes a bark rather than losing the row; eventCounts compares the
// stored text and does not count such a row as one.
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
    // Constants stand in for the disk columns a file may lack, so columns 6 and 7 can be read in
    // both cases.
    const std::string disk = keepsDisk() ? "strain_disk, disk_bytes_per_second" : "0, 0.0";
    SqliteStatement query(*db_,
                          "SELECT start, cpu_busy, memory_pressure, strain_memory, strain_cpu, "
                          "on_battery, " +
                              disk + " FROM minutes WHERE start >= ? AND start < ? ORDER BY start");
    query.bind(1, unixSeconds(from)).bind(2, unixSeconds(to));
    std::vector<HistoryMinute> minutes;
    while (query.step()) {
        HistoryMinute minute;
        minute.start = dateFromUnix(static_cast<double>(query.integer(0)));
        minute.cpuBusy = query.real(1);
        minute.memoryPressure =
            memoryPressureFromInt(query.integer(2)).value_or(MemoryPressure::normal);
        // The order here is memory, CPU, disk; column 5 between them is the battery.
        minute.strain = Strain{query.integer(3) != 0, query.integer(4) != 0, query.integer(6) != 0};
        minute.onBattery = query.integer(5) != 0;
        minute.diskBytesPerSecond = query.real(7);
        minutes.push_back(std::move(minute));
    }
    return minutes;
}

// Sums the packed usage per entity id, turns the sums into totals and keeps the leaders of every
// measure. The result can therefore be longer than count. An entity that has events but no usage
// in the span does not appear.
std::vector<HistoryTotal> HistoryStore::topTotals(Date from, Date to, std::size_t count) const {
    if (!isOpen()) return {};
    const auto minutes = packedMinutes(*db_, from, to, keepsDisk());
    struct Sum {
        uint64_t cpuPerMille = 0;  // per-mille of one core, summed over the minutes
        uint64_t peakMemory = 0;   // KiB
        uint64_t meanMemory = 0;   // KiB, summed over the minutes
        uint64_t meanDisk = 0;     // KiB per second, summed over the minutes
        uint64_t peakDisk = 0;     // KiB per second
    };
    std::map<int64_t, Sum> sums;
    for (const PackedMinute& minute : minutes) {
        for (const PackedUsage& usage : minute.usage) {
            // The first use of an id creates a Sum of zeros.
            Sum& sum = sums[usage.entity];
            sum.cpuPerMille += usage.meanCpu;
            sum.peakMemory = std::max(sum.peakMemory, usage.peakMemory);
            sum.meanMemory += usage.meanMemory;
            sum.meanDisk += usage.meanDisk;
            sum.peakDisk = std::max(sum.peakDisk, usage.peakDisk);
        }
    }
    const auto entities = namedEntities(*db_);
    const auto counts = eventCounts(*db_, from, to);
    // A minute at x per-mille of a core is x / 1000 × the minute's seconds of CPU time.
    const double seconds = minuteSeconds(minutes);
    // 3,600,000 is 1000 per-mille times 3600 seconds. One full core for 60 minutes of 60 s sums to
    // 60,000, and 60,000 × 60 / 3,600,000 is 1 hour.
    const double hoursPerPerMille = seconds / 3'600'000.0;
    // Mean memory is spread over all minutes of the span, not just those the entity was seen in:
    // 300 KiB in one minute out of three gives 100 KiB. At least 1, so the divisor is not zero.
    const uint64_t minuteCount = std::max<uint64_t>(minutes.size(), 1);
    std::vector<HistoryTotal> all;
    for (const auto& [id, sum] : sums) {
        const auto entity = entities.find(id);
        // Usage whose id has no row in the entities table has no key or name to show.
        if (entity == entities.end()) continue;
        HistoryTotal total{entity->second.key,
                           entity->second.displayName,
                           static_cast<double>(sum.cpuPerMille) * hoursPerPerMille,
                           packed_usage::bytesFromKiB(sum.peakMemory),
                           packed_usage::bytesFromKiB(sum.meanMemory / minuteCount),
                           0,
                           0,
                           diskBytes(sum.meanDisk, seconds),
                           static_cast<double>(packed_usage::bytesFromKiB(sum.peakDisk))};
        // Looks the entity up by the same kind and ident texts that events store. Without a match
        // the counts stay 0.
        const auto counted =
            counts.find({std::string(history_columns::kindText(total.key)), total.key.payload()});
        if (counted != counts.end()) std::tie(total.barks, total.kills) = counted->second;
        all.push_back(std::move(total));
    }
    // The leaders by each measure, so an idle app that holds the most memory is among them.
    // Most apps touch no disk: only those that did lead by it.
    std::vector<HistoryTotal> chosen;
    for (const HistoryMeasure measure : allHistoryMeasures) {
        for (HistoryTotal& leader : leadersBy(all, measure, count)) {
            if (measure == HistoryMeasure::diskBytes && leader.diskBytes == 0) continue;
            // An entity can lead by several measures but is listed once.
            const bool known = std::any_of(chosen.begin(), chosen.end(), [&](const auto& each) {
                return each.key == leader.key;
            });
            if (!known) chosen.push_back(std::move(leader));
        }
    }
    // Read before the call, because chosen is moved in the argument list and the order in which
    // arguments are evaluated is not fixed. Asking for as many leaders as there are entries lets
    // the limit drop none.
    const std::size_t chosenCount = chosen.size();
    return leadersBy(std::move(chosen), HistoryMeasure::cpuTime, chosenCount);
}

// Finds the entity's id first, then decodes every minute of the span to pick out that id, so the
// cost grows with the span even for an entity seldom seen. An entity with no row gives an empty
// list.
std::vector<HistoryPoint> HistoryStore::points(const EntityKey& key, Date from, Date to) const {
    if (!isOpen()) return {};
    SqliteStatement lookup(*db_, "SELECT id, name FROM entities WHERE kind = ? AND ident = ?");
    lookup.bind(1, history_columns::kindText(key)).bind(2, key.payload());
    if (!lookup.step()) return {};
    const int64_t id = lookup.integer(0);
    const NamedEntity entity{key, lookup.text(1)};
    std::vector<HistoryPoint> points;
    for (const PackedMinute& minute : packedMinutes(*db_, from, to, keepsDisk())) {
        for (const PackedUsage& usage : minute.usage) {
            if (usage.entity == id) points.push_back(pointFrom(minute.start, usage, entity));
        }
    }
    return points;
}

std::vector<HistoryPoint> HistoryStore::allPoints(Date from, Date to) const {
    if (!isOpen()) return {};
    const auto entities = namedEntities(*db_);
    std::vector<HistoryPoint> points;
    for (const PackedMinute& minute : packedMinutes(*db_, from, to, keepsDisk())) {
        // An index rather than an iterator, since push_back may move the elements.
        const std::size_t first = points.size();
        for (const PackedUsage& usage : minute.usage) {
            const auto entity = entities.find(usage.entity);
            if (entity != entities.end()) {
                points.push_back(pointFrom(minute.start, usage, entity->second));
            }
        }
        // Sorts just this minute's points, by name, then apps before processes, then payload. The
        // minutes themselves stay in ascending time, the order historyCSV needs.
        std::sort(points.begin() + static_cast<std::ptrdiff_t>(first), points.end(),
                  [](const HistoryPoint& a, const HistoryPoint& b) {
                      const auto order = [](const HistoryPoint& p) {
                          return std::tuple(p.usage.displayName, p.usage.key.isApp() ? 0 : 1,
                                            p.usage.key.payload());
                      };
                      return order(a) < order(b);
                  });
    }
    return points;
}

std::vector<HistoryEvent> HistoryStore::events(Date from, Date to) const {
    if (!isOpen()) return {};
    // The rowid settles the order of events with the same time, so repeated reads agree.
    SqliteStatement query(*db_,
                          "SELECT time, kind, entity_kind, entity_ident, name, resource, detail "
                          "FROM events WHERE time >= ? AND time < ? ORDER BY time, rowid");
    query.bind(1, from.unixSeconds()).bind(2, to.unixSeconds());
    std::vector<HistoryEvent> events;
    while (query.step()) events.push_back(eventFrom(query));
    return events;
}

}  // namespace yipp
