/*
 * Runs the history store against real SQLite files in a temporary folder. Small fixtures of
 * minutes and events are written through the store and read back as totals, points, events and
 * machine minutes, with spans that include their start and leave out their end. Other tests
 * prepare the file first, by damaging it, giving it another schema version or locking it from a
 * second connection, and then check what opening and writing make of it. A raw connection looks at
 * the tables where the store's own answers would not show the difference. The last tests cover the
 * error codes, the wording and the state folder, and need no file.
 */
#include "core/history/history_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <functional>

#include "core/history/sqlite_database.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

// The rows in the version 2 schema spell out the browser's and the tool's identifiers, so a change
// here has to be made there too.
const EntityKey browser = EntityKey::app("org.example.Browser.desktop");
const EntityKey editor = EntityKey::app("org.example.Editor.desktop");
const EntityKey tool = EntityKey::process("/usr/bin/tool");

// The version 2 rows use this number and the one 60 seconds later, 1700000100, as their minute
// starts. Moving it would put those rows outside the spans the tests ask for.
const Date first = Date::fromUnix(1'700'000'040);  // a minute's first instant

// Negative indexes are fine and give times before the fixture, which the wide spans from
// minute(-10) use to show that nothing is left at either end.
Date minute(int index) {
    return first.adding(60.0 * index);
}

// Whole KiB and tenths of a percent, as the file keeps them.
HistoryUsage use(const EntityKey& key, const std::string& name, double cpu, uint64_t kib) {
    // The peaks are derived, so that a mix-up of mean and peak shows: CPU 120 with 2000 KiB gives
    // a peak of 180 % and 2001 KiB. Disk rates keep their defaults unless disking sets them.
    return HistoryUsage{key, name, cpu, cpu * 1.5, kib * 1024, (kib + 1) * 1024};
}

// Whole KiB per second read and written, mean and peak.
HistoryUsage disking(HistoryUsage usage, uint64_t meanKiB, uint64_t peakKiB) {
    usage.meanDiskBytesPerSecond = static_cast<double>(meanKiB * 1024);
    usage.peakDiskBytesPerSecond = static_cast<double>(peakKiB * 1024);
    return usage;
}

// Three minutes: the browser busy in the first two, the tool in the last; the tool and the
// editor read and write, and the disk is strained in the second.
std::vector<HistoryMinute> fixtureMinutes() {
    // The editor is missing from the second minute, and the tool from the first, so the tests can
    // tell an absent entity from one that used nothing. The totals expected further down are
    // worked out by hand from these numbers.
    return {
        HistoryMinute{
            minute(0),
            0.50,
            MemoryPressure::normal,
            Strain{false, true},
            false,
            {use(browser, "Browser", 120, 2000), disking(use(editor, "Editor", 10, 500), 1, 2)},
            1.5e6},
        HistoryMinute{minute(1),
                      0.75,
                      MemoryPressure::warning,
                      Strain{true, true, true},
                      true,
                      {use(browser, "Browser", 60, 3000),
                       disking(use(tool, "tool", 30, 100), 51'200, 102'400)},
                      80e6},
        HistoryMinute{
            minute(2),
            0.25,
            MemoryPressure::normal,
            Strain{},
            false,
            {disking(use(tool, "tool", 90, 200), 10'240, 20'480), use(editor, "Editor", 5, 700)}},
    };
}

HistoryEvent event(Date time, HistoryEventKind kind, std::optional<EntityKey> key, std::string name,
                   std::string detail = {}) {
    // The resource is left empty here, and a caller that needs one sets it afterwards, as the bark
    // in fixtureEvents does.
    return HistoryEvent{
        time, kind, std::move(key), std::move(name), std::nullopt, std::move(detail)};
}

// The events written with each fixture minute, in the order they happened.
std::vector<std::vector<HistoryEvent>> fixtureEvents() {
    HistoryEvent bark =
        event(minute(0).adding(20), HistoryEventKind::bark, browser, "Browser", "strain");
    bark.resource = Resource::cpu;
    // One batch for each fixture minute, matched by index in writeFixture, with two events in
    // each. Sleep and wake belong to the machine, so they carry no entity and an empty name, which
    // has to survive the round trip.
    return {
        {bark, event(minute(0).adding(40), HistoryEventKind::snooze, browser, "Browser", "1 h")},
        {event(minute(1).adding(5), HistoryEventKind::sleep, std::nullopt, ""),
         event(minute(1).adding(50), HistoryEventKind::wake, std::nullopt, "")},
        {event(minute(2).adding(10), HistoryEventKind::kill, tool, "tool"),
         event(minute(2).adding(30), HistoryEventKind::systemKill, browser, "Browser", "kernel")},
    };
}

class HistoryStoreTest : public ::testing::Test {
protected:
    testing::FixtureTree folder;
    // The folder in between is not created here, so a store opened for writing has to make it.
    // Tests that put a file there by other means create it first.
    fs::path file = folder.root() / "yippYippCPU" / "history.sqlite3";

    // A failed ASSERT leaves just this helper, not the test that called it, so the test's own
    // checks then run on a partly filled store.
    void writeFixture(HistoryStore& store) {
        const auto minutes = fixtureMinutes();
        const auto events = fixtureEvents();
        for (std::size_t i = 0; i < minutes.size(); ++i) {
            ASSERT_TRUE(store.write(minutes[i], events[i])) << store.problemDetail();
        }
    }

    std::vector<std::string> totalNames(const HistoryStore& store, Date from, Date to) {
        std::vector<std::string> names;
        // The limit of 10 is above the three entities of the fixture, so nothing is cut off and
        // the names come in the store's own order.
        for (const auto& total : store.topTotals(from, to, 10)) names.push_back(total.displayName);
        return names;
    }
};

TEST_F(HistoryStoreTest, SpansAnswerWithTheirHeaviestEntities) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeFixture(store);

    struct Case {
        Date from, to;
        std::vector<std::string> names;
    };
    // The order follows CPU summed over the span. For the whole fixture the browser has 120 + 60 =
    // 180, the tool 30 + 90 = 120 and the editor 10 + 5 = 15. A span's end is left out: from
    // minute 1 to minute 2 just the second minute counts, so the editor is absent.
    const std::vector<Case> cases{
        {minute(0), minute(3), {"Browser", "tool", "Editor"}},
        {minute(2), minute(3), {"tool", "Editor"}},
        {minute(1), minute(2), {"Browser", "tool"}},
        {minute(3), minute(9), {}},
    };
    for (const Case& span : cases) {
        EXPECT_EQ(totalNames(store, span.from, span.to), span.names)
            << span.from.unixSeconds() << " to " << span.to.unixSeconds();
    }
}

TEST_F(HistoryStoreTest, TotalsCountCoreHoursPeaksBarksAndKills) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeFixture(store);

    // Barks and kills are counted from the events: the snooze adds nothing to the browser's one
    // bark, and a kill by the system counts like the one on the tool. The browser's mean memory is
    // 5000 / 3 KiB, cut to 1666 whole KiB by the integer division in the expected row.
    const auto totals = store.topTotals(minute(0), minute(3), 10);
    ASSERT_EQ(totals.size(), 3u);
    // 120 % and 60 % of a core for a minute each: 1.8 core-minutes; 30 % and 90 %: 1.2. Mean
    // memory over the span's three minutes, a minute unseen counting nothing. The tool wrote
    // 50 MiB/s and 10 MiB/s for a minute each: 3,600 MiB.
    const std::pair<HistoryTotal, double> expected[] = {
        {HistoryTotal{browser, "Browser", 0, 3001 * 1024, 5000 / 3 * 1024, 1, 1}, 1.8 / 60},
        {HistoryTotal{tool, "tool", 0, 201 * 1024, 100 * 1024, 0, 1, 3600u << 20, 100 << 20},
         1.2 / 60},
        {HistoryTotal{editor, "Editor", 0, 701 * 1024, 400 * 1024, 0, 0, 60 * 1024, 2048},
         0.15 / 60},
    };
    for (std::size_t i = 0; i < totals.size(); ++i) {
        SCOPED_TRACE(totals[i].displayName);
        // The hours are a sum of fractions, so they are compared with a tolerance for rounding and
        // then zeroed. That lets the other fields be compared exactly, in one step.
        EXPECT_DOUBLE_EQ(totals[i].cpuCoreHours, expected[i].second);
        HistoryTotal withoutHours = totals[i];
        withoutHours.cpuCoreHours = 0;
        EXPECT_EQ(withoutHours, expected[i].first);
    }
    // The browser leads by CPU and by memory, the tool by disk.
    EXPECT_EQ(store.topTotals(minute(0), minute(3), 1).size(), 2u);
}

// Three minutes: a spinner with little memory, an idle app holding 1.5 GB throughout, an app
// that reaches 3 GB for one minute, an editor in between, and 25 small busy tools.
void writeMemoryFixture(HistoryStore& store) {
    // The helper use takes KiB, so this factor turns a number of MiB into what it expects: 1536 *
    // mib is 1.5 GiB.
    constexpr uint64_t mib = 1024;  // KiB
    for (int index = 0; index < 3; ++index) {
        HistoryMinute each{minute(index), 0.5, MemoryPressure::normal, Strain{}, false, {}};
        each.usage.push_back(use(tool, "spinner", 300, 100 * mib));
        each.usage.push_back(use(EntityKey::app("idle.desktop"), "idle hog", 0, 1536 * mib));
        // Present in one minute of three, the spike has the highest peak but a mean of just 1 GiB,
        // below the idle app's 1.5 GiB. That keeps the two memory rankings apart.
        if (index == 1) {
            each.usage.push_back(use(EntityKey::app("spike.desktop"), "spike", 10, 3072 * mib));
        }
        each.usage.push_back(use(editor, "Editor", 20, 400 * mib));
        // The names run from small10 to small34 with CPU from 30 to 54 %, so the highest number is
        // the busiest. They share one memory size and therefore tie in the memory rankings.
        for (int small = 0; small < 25; ++small) {
            const std::string name = "small" + std::to_string(10 + small);
            each.usage.push_back(
                use(EntityKey::process("/usr/bin/" + name), name, 30 + small, 10 * mib));
        }
        ASSERT_TRUE(store.write(each, {})) << store.problemDetail();
    }
}

TEST_F(HistoryStoreTest, TopAppsByCpuTimeAndByPeakAndMeanMemory) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeMemoryFixture(store);

    struct Case {
        HistoryMeasure measure;
        std::size_t count;
        std::vector<std::string> names;
    };
    // Spinner leads by CPU with 300 %, followed by small34 with 54 and small33 with 53. With a
    // count of 1 the two memory measures give different leaders, so a ranking that used the wrong
    // one would fail.
    const std::vector<Case> cases{
        {HistoryMeasure::cpuTime, 3, {"spinner", "small34", "small33"}},
        {HistoryMeasure::peakMemory, 3, {"spike", "idle hog", "Editor"}},
        // The spike's 3 GB over one of three minutes is 1 GB; the idle app holds 1.5 GB.
        {HistoryMeasure::meanMemory, 3, {"idle hog", "spike", "Editor"}},
        {HistoryMeasure::meanMemory, 1, {"idle hog"}},
        {HistoryMeasure::peakMemory, 1, {"spike"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(each.measure)) + " top " +
                     std::to_string(each.count));
        std::vector<std::string> names;
        // The store's list is a union ordered by CPU, so leadersBy has to sort it again by the
        // measure and cut it. The same count goes to both, which works because the union holds the
        // leaders of each measure up to that count.
        for (const HistoryTotal& total : leadersBy(
                 store.topTotals(minute(0), minute(3), each.count), each.measure, each.count)) {
            names.push_back(total.displayName);
        }
        EXPECT_EQ(names, each.names);
    }
}

// The top apps hold the memory leaders too, an idle one among 25 busier, most CPU first.
TEST_F(HistoryStoreTest, TheTopAppsHoldTheMemoryLeadersBesideTheBusiest) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeMemoryFixture(store);

    std::vector<std::string> names;
    for (const HistoryTotal& total : store.topTotals(minute(0), minute(3), 2)) {
        names.push_back(total.displayName);
    }
    // Two by CPU, spinner and small34, join two by memory, spike and idle hog. The joined list
    // goes by CPU, so the spike with its 10 % comes before the idle app with none.
    EXPECT_EQ(names, (std::vector<std::string>{"spinner", "small34", "spike", "idle hog"}));
    const auto twenty = store.topTotals(minute(0), minute(3), 20);
    // The 20 busiest are spinner and small16 to small34. The spike, the idle app and the editor
    // come in by memory, and small10 to small15 must take places there as well, in a tie with the
    // other small tools, to reach 20 + 3 + 6 = 29.
    ASSERT_EQ(twenty.size(), 29u) << "the 20 busiest, the 20 largest: every one of them";
    EXPECT_EQ(twenty.back().displayName, "idle hog");
    EXPECT_EQ(twenty.back().meanMemoryBytes, 1536u * 1024 * 1024);
}

// A backup that hardly uses CPU or memory leads by disk, and is among the top apps for it; the
// quiet ones that touched no disk are not brought in by it.
TEST_F(HistoryStoreTest, TopAppsByDiskHoldTheBusiestDiskBesideTheOthers) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeMemoryFixture(store);
    const EntityKey backup = EntityKey::process("/usr/bin/backup");
    // These two minutes follow the three of the memory fixture, so means are now taken over five.
    // The idle app still leads with 1536 * 3 / 5, about 922 MiB, against 614 for the spike and 400
    // for the editor.
    for (int index = 3; index < 5; ++index) {
        HistoryMinute each{minute(index), 0.5, MemoryPressure::normal, Strain{}, false, {}};
        each.usage.push_back(disking(use(backup, "backup", 1, 1), 100 * 1024, 150 * 1024));
        each.usage.push_back(disking(use(editor, "Editor", 20, 400 * 1024), 1024, 1024));
        ASSERT_TRUE(store.write(each, {})) << store.problemDetail();
    }

    std::vector<std::string> names;
    for (const HistoryTotal& total :
         leadersBy(store.topTotals(minute(0), minute(5), 20), HistoryMeasure::diskBytes, 3)) {
        names.push_back(total.displayName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"backup", "Editor", "idle hog"}))
        << "then by name among those that wrote nothing";
    // With a limit of one, four rankings each bring in a different entity: spinner by CPU, spike
    // by peak memory, idle hog by mean memory and backup by disk. The order by CPU puts the backup
    // third, which is why it is read at index 2.
    const auto one = store.topTotals(minute(0), minute(5), 1);
    std::vector<std::string> leaders;
    for (const HistoryTotal& total : one) leaders.push_back(total.displayName);
    EXPECT_EQ(leaders, (std::vector<std::string>{"spinner", "spike", "backup", "idle hog"}));
    // Two minutes at 100 MiB/s make 12,000 MiB, more than 32 bits can hold, so the product has to
    // start from a 64-bit number.
    EXPECT_EQ(one[2].diskBytes, uint64_t{2} * 100 * 1024 * 1024 * 60);
    EXPECT_DOUBLE_EQ(one[2].peakDiskBytesPerSecond, 150.0 * 1024 * 1024);
}

TEST_F(HistoryStoreTest, OneEntityAloneComesBackMinuteByMinute) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeFixture(store);

    const auto points = store.points(editor, minute(0), minute(3));
    // The minute in which the editor was not seen gives no point at all, rather than one filled
    // with zeros.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (HistoryPoint{minute(0), disking(use(editor, "Editor", 10, 500), 1, 2)}));
    EXPECT_EQ(points[1], (HistoryPoint{minute(2), use(editor, "Editor", 5, 700)}));
    const auto tools = store.points(tool, minute(0), minute(3));
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].usage, fixtureMinutes()[1].usage[1]) << "its disk kept to the KiB/s";
    EXPECT_TRUE(store.points(EntityKey::app("none.desktop"), minute(0), minute(3)).empty());
    // Here the span is one minute long, and the two points are those of the browser and the tool.
    EXPECT_EQ(store.allPoints(minute(1), minute(2)).size(), 2u);
}

TEST_F(HistoryStoreTest, EventsAndMachineMinutesComeBackInOrder) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeFixture(store);

    std::vector<HistoryEvent> expected;
    for (const auto& batch : fixtureEvents())
        expected.insert(expected.end(), batch.begin(), batch.end());
    EXPECT_EQ(store.events(minute(0), minute(3)), expected);
    EXPECT_EQ(store.events(minute(1), minute(2)).size(), 2u);

    auto machine = fixtureMinutes();
    // Machine minutes come back without the usage of their entities, so it is taken out of the
    // expected ones before comparing whole values.
    for (auto& each : machine) each.usage.clear();
    EXPECT_EQ(store.machineMinutes(minute(0), minute(3)), machine);
}

TEST_F(HistoryStoreTest, AReaderSeesWhatTheWriterCommitted) {
    HistoryStore writer(file);
    ASSERT_TRUE(writer.openForWriting());
    writeFixture(writer);

    // The writer stays open meanwhile, so this is a second connection to a file in use, reading
    // what the first one has committed.
    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    EXPECT_EQ(reader.machineMinutes(minute(0), minute(3)).size(), 3u);
    EXPECT_FALSE(HistoryStore(folder.root() / "missing.sqlite3").openForReading());

    SqliteDatabase raw(file, false);
    SqliteStatement mode(raw, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
    EXPECT_EQ(raw.integer("PRAGMA user_version"), HistoryStore::schemaVersion);
}

TEST_F(HistoryStoreTest, PruningRemovesOldRowsAndForgottenEntities) {
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting());
    writeFixture(store);

    // The limit itself is kept: minutes 0 and 1 go, minute 2 stays along with its two events.
    ASSERT_TRUE(store.prune(minute(2)));
    EXPECT_EQ(store.machineMinutes(minute(-10), minute(10)).size(), 1u);
    EXPECT_EQ(totalNames(store, minute(-10), minute(10)),
              (std::vector<std::string>{"tool", "Editor"}));
    EXPECT_EQ(store.events(minute(-10), minute(10)).size(), 2u);

    SqliteDatabase raw(file, false);
    // The browser was last used in minute 1, so its entity row goes. The event of its kill in
    // minute 2 still stays, since an event carries its own key and name.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM entities"), 2);

    ASSERT_TRUE(store.clear());
    EXPECT_TRUE(store.machineMinutes(minute(-10), minute(10)).empty());
    EXPECT_TRUE(store.events(minute(-10), minute(10)).empty());
    // Clearing leaves the store open, so the next write works without opening it again.
    EXPECT_TRUE(store.write(fixtureMinutes()[0], {}));
}

// A file that is not history this version can read is kept aside and a new one started.
TEST_F(HistoryStoreTest, DamagedAndNewerFilesAreSetAside) {
    struct Case {
        std::string name;
        std::function<void()> spoil;
        std::string asideSuffix;
    };
    const std::vector<Case> cases{
        {"not a database", [&] { std::ofstream(file) << std::string(8192, 'x'); }, ".damaged"},
        {"cut short",
         [&] {
             {
                 // The inner block closes this store before the file is cut. As the last
                 // connection goes, SQLite moves its log into the main file, so the cut falls on
                 // the data itself.
                 HistoryStore full(file);
                 ASSERT_TRUE(full.openForWriting());
                 writeFixture(full);
             }
             fs::resize_file(file, fs::file_size(file) / 2);
         },
         ".damaged"},
        {"pages overwritten",
         [&] {
             {
                 HistoryStore full(file);
                 ASSERT_TRUE(full.openForWriting());
                 writeFixture(full);
             }
             std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
             // The offset skips two pages of 4096 bytes and ten bytes of the third. The 3000 bytes
             // written end within that page, and the first page with the file's header stays
             // whole, so the damage is not visible from the header.
             bytes.seekp(2 * 4096 + 10);  // the first table's root page
             bytes << std::string(3000, '\x7f');
         },
         ".damaged"},
        {"a newer schema",
         [&] {
             SqliteDatabase raw(file, true);
             // execute answers with a failure if there is one, so ASSERT_FALSE means the
             // statements ran. The 7 has to stay above HistoryStore::schemaVersion, or this would
             // no longer be a newer file.
             ASSERT_FALSE(raw.execute("CREATE TABLE later (x); PRAGMA user_version = 7"));
         },
         ".newer"},
        {"an older schema",
         [&] {
             SqliteDatabase raw(file, true);
             ASSERT_FALSE(raw.execute("CREATE TABLE minutes (start); PRAGMA user_version = 1"));
         },
         ".older"},
    };
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.name);
        // Several cases share a suffix, so a copy set aside by one of them would satisfy the check
        // of the next. Removing the whole folder also takes away SQLite's log files.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        damage.spoil();
        {
            // Checkpoint the fixture's log into the file, so the damage is the file's own.
            SqliteDatabase settle(file, false);
            // The result is ignored on purpose, since the statement cannot succeed on a file that
            // is not a database.
            settle.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        // Measured after the log has been folded in, as that can change the size. The copy set
        // aside must have this same size, which shows it was moved and not rewritten.
        const auto before = fs::file_size(file);

        HistoryStore store(file);
        ASSERT_TRUE(store.openForWriting()) << store.problemDetail();
        EXPECT_TRUE(fs::exists(file.string() + damage.asideSuffix));
        EXPECT_EQ(fs::file_size(file.string() + damage.asideSuffix), before);
        EXPECT_TRUE(store.machineMinutes(minute(-10), minute(10)).empty());
        EXPECT_TRUE(store.write(fixtureMinutes()[0], fixtureEvents()[0]));
        EXPECT_EQ(store.events(minute(-10), minute(10)).size(), 2u);
    }
}

// The tables as version 2 made them, before the disk was kept.
constexpr std::string_view version2Schema = R"sql(
PRAGMA auto_vacuum = INCREMENTAL;
CREATE TABLE minutes (start INTEGER PRIMARY KEY, cpu_busy REAL NOT NULL,
    memory_pressure INTEGER NOT NULL, strain_memory INTEGER NOT NULL,
    strain_cpu INTEGER NOT NULL, on_battery INTEGER NOT NULL, usage BLOB NOT NULL);
CREATE TABLE entities (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, ident TEXT NOT NULL,
    name TEXT NOT NULL, last_minute INTEGER NOT NULL, UNIQUE (kind, ident));
CREATE TABLE events (time REAL NOT NULL, kind TEXT NOT NULL, entity_kind TEXT,
    entity_ident TEXT, name TEXT NOT NULL, resource TEXT, detail TEXT NOT NULL);
CREATE INDEX events_by_time ON events (time);
PRAGMA journal_mode = WAL;
PRAGMA user_version = 2;
INSERT INTO entities VALUES (1, 'app', 'org.example.Browser.desktop', 'Browser', 1700000100);
INSERT INTO entities VALUES (2, 'process', '/usr/bin/tool', 'tool', 1700000100);
-- Five numbers an entity: id, mean and peak CPU in per-mille, mean and peak memory in KiB.
INSERT INTO minutes VALUES (1700000040, 0.5, 0, 0, 1, 0, X'01B009C00CD00FD10F');
INSERT INTO minutes VALUES (1700000100, 0.75, 1, 1, 1, 1, X'01D804E006B817B91702AC02C2036465');
INSERT INTO events VALUES (1700000060, 'bark', 'app', 'org.example.Browser.desktop', 'Browser',
    'cpu', 'strain');
)sql";

// Starts each test from a version 2 file built by plain SQL, without the store's help, so the old
// layout stays fixed even when the store's own schema moves on.
class Version2StoreTest : public HistoryStoreTest {
protected:
    void SetUp() override {
        fs::create_directories(file.parent_path());
        SqliteDatabase raw(file, true);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-built file. The connection closes on return, which leaves the file to the stores
        // under test.
        ASSERT_FALSE(raw.execute(version2Schema));
    }

    // What the version 2 file holds, read back as this version reads it.
    void expectTheOldRows(const HistoryStore& store) {
        // The spans end at minute 2, so the check still holds after a test has added a newer
        // minute there.
        const auto machine = store.machineMinutes(minute(0), minute(2));
        ASSERT_EQ(machine.size(), 2u);
        EXPECT_EQ(machine[1],
                  (HistoryMinute{
                      minute(1), 0.75, MemoryPressure::warning, Strain{true, true}, true, {}}));
        // The peaks are written out because they do not follow the 1.5 that use applies: 60 %
        // would give 90, while this row holds 86.4.
        EXPECT_EQ(store.points(browser, minute(0), minute(2)),
                  (std::vector<HistoryPoint>{
                      {minute(0), {browser, "Browser", 120, 160, 2000 * 1024, 2001 * 1024}},
                      {minute(1), {browser, "Browser", 60, 86.4, 3000 * 1024, 3001 * 1024}}}));
        EXPECT_EQ(store.points(tool, minute(1), minute(2)),
                  (std::vector<HistoryPoint>{
                      {minute(1), {tool, "tool", 30, 45, 100 * 1024, 101 * 1024}}}));
        const auto totals = store.topTotals(minute(0), minute(2), 10);
        ASSERT_EQ(totals.size(), 2u);
        EXPECT_EQ(totals[0].barks, 1);
        // The old rows have no disk numbers, and they read as zero instead of failing.
        EXPECT_EQ(totals[0].diskBytes, 0u);
        EXPECT_EQ(store.events(minute(0), minute(2)).size(), 1u);
    }
};

TEST_F(Version2StoreTest, IsReadAsItIsBeforeAnyWrite) {
    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    expectTheOldRows(reader);
    // Asked through a separate connection, so the answer comes from the file and not from what the
    // reader remembers.
    SqliteDatabase raw(file, false);
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 2) << "a reader changes nothing";
}

// Opened for writing, the file gains the disk's columns in place: every old row still reads,
// nothing is set aside, and new minutes keep their disk beside them.
TEST_F(Version2StoreTest, IsBroughtUpToDateKeepingEveryRow) {
    // Opened before the store changes the file and kept open to the end, to show that a reader
    // need not reopen when the columns appear under it.
    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting()) << store.problemDetail();
    for (const char* aside : {".older", ".damaged", ".newer"}) {
        EXPECT_FALSE(fs::exists(file.string() + aside)) << aside;
    }
    SqliteDatabase raw(file, false);
    EXPECT_EQ(raw.integer("PRAGMA user_version"), HistoryStore::schemaVersion);
    expectTheOldRows(store);

    // The second fixture minute is used because the tool has disk traffic in it and the disk is
    // strained, the two things version 2 could not hold.
    HistoryMinute later = fixtureMinutes()[1];
    later.start = minute(2);
    ASSERT_TRUE(store.write(later, {}));
    EXPECT_EQ(store.points(tool, minute(2), minute(3)),
              (std::vector<HistoryPoint>{{minute(2), later.usage[1]}}));
    EXPECT_EQ(store.machineMinutes(minute(2), minute(3)).front().strain,
              (Strain{true, true, true}));
    // A reader that opened on the old version reads the new rows in their own form.
    EXPECT_EQ(reader.points(tool, minute(0), minute(3)).size(), 2u);
    EXPECT_EQ(reader.points(tool, minute(2), minute(3)).front().usage, later.usage[1]);
    expectTheOldRows(reader);

    // A further opening finds the file up to date and must keep its rows: two old minutes and the
    // new one make three.
    HistoryStore again(file);
    ASSERT_TRUE(again.openForWriting());
    EXPECT_EQ(again.machineMinutes(minute(0), minute(3)).size(), 3u);
}

// A bring-up that cannot write (another program holds the lock) leaves the file as it was,
// version 2 with every row, and the next open brings it up to date.
TEST_F(Version2StoreTest, ABringUpThatCannotWriteChangesNothing) {
    // An exclusive transaction keeps other connections from writing until it ends. It changes
    // nothing itself, so the version and row count checked after the COMMIT show what the failed
    // opening left.
    SqliteDatabase other(file, false);
    ASSERT_FALSE(other.execute("BEGIN EXCLUSIVE"));
    HistoryStore store(file, HistoryStore::defaultMaxBytes, 0);
    EXPECT_FALSE(store.openForWriting());
    EXPECT_EQ(store.problem(), HistoryProblem::inUse) << store.problemDetail();
    ASSERT_FALSE(other.execute("COMMIT"));
    EXPECT_EQ(other.integer("PRAGMA user_version"), 2);
    EXPECT_EQ(other.integer("SELECT COUNT(*) FROM minutes"), 2);

    // The same store object is opened again after its failure, so a failed opening must not leave
    // it unusable.
    ASSERT_TRUE(store.openForWriting()) << store.problemDetail();
    EXPECT_EQ(other.integer("PRAGMA user_version"), HistoryStore::schemaVersion);
    expectTheOldRows(store);
}

// Tables that say version 2 but cannot take its new columns are set aside as an older file.
TEST_F(Version2StoreTest, TablesOfAnotherShapeAreSetAside) {
    {
        SqliteDatabase raw(file, false);
        // SQLite refuses a second column of the same name, so adding strain_disk beforehand makes
        // the bring-up fail while the version still says 2.
        ASSERT_FALSE(raw.execute("ALTER TABLE minutes ADD COLUMN strain_disk INTEGER"));
    }
    HistoryStore store(file);
    ASSERT_TRUE(store.openForWriting()) << store.problemDetail();
    EXPECT_TRUE(fs::exists(file.string() + ".older"));
    EXPECT_TRUE(store.machineMinutes(minute(0), minute(2)).empty());
    EXPECT_TRUE(store.write(fixtureMinutes()[0], {}));
    HistoryStore aside(file.string() + ".older");
    // The file set aside still opens for reading as version 2 with its old rows, and the extra
    // column does not disturb that.
    ASSERT_TRUE(aside.openForReading());
    expectTheOldRows(aside);
}

TEST_F(HistoryStoreTest, AnUnwritablePlaceStopsHistoryWithoutThrowing) {
    // Nothing can be created under /sys, not even by root.
    HistoryStore store(fs::path("/sys/yippYippCPU-history-test/history.sqlite3"));
    EXPECT_FALSE(store.openForWriting());
    EXPECT_EQ(store.problem(), HistoryProblem::unwritable);
    // The store never opened, so a write is refused and a query gives an empty list; neither
    // throws.
    EXPECT_FALSE(store.write(fixtureMinutes()[0], {}));
    EXPECT_TRUE(store.events(minute(0), minute(1)).empty());
}

// A write that runs out of room half way leaves none of its minute behind, and stops history.
TEST_F(HistoryStoreTest, AWriteFailingHalfWayLeavesNothingOfIt) {
    // The second argument caps the file's size, here at 256 KiB, which brings on a full store
    // without filling a real disk.
    HistoryStore store(file, 256 * 1024);
    ASSERT_TRUE(store.openForWriting());
    // New entities with long paths every minute, so the file grows quickly.
    const auto heavyMinute = [](int index) {
        HistoryMinute heavy = fixtureMinutes()[0];
        heavy.start = minute(index);
        for (int i = 0; i < 40; ++i) {
            // Each minute owns a hundred numbers and uses 40 of them, so no two minutes share a
            // program: minute 3 takes 300 to 339. The entities therefore grow by 40 a minute.
            const std::string id = std::to_string(index * 100 + i);
            heavy.usage.push_back(use(EntityKey::process("/opt/" + std::string(200, 'p') + id),
                                      "program " + id, 1, 1));
        }
        return heavy;
    };
    int written = 0;
    for (; written < 200; ++written) {
        // Leaving the loop before the increment makes written both the count of minutes that went
        // in and the index of the one that failed, and the checks below rely on that.
        if (!store.write(heavyMinute(written), fixtureEvents()[0])) break;
    }
    ASSERT_LT(written, 200) << "the cap was never reached";
    ASSERT_GT(written, 0) << "the cap left no room at all";
    EXPECT_EQ(store.problem(), HistoryProblem::full) << store.problemDetail();
    // After the failure even a small minute is refused, although it might fit, because the store
    // has stopped.
    EXPECT_FALSE(store.write(fixtureMinutes()[1], {}));

    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    // The span reaches far past the failed minute, so any part of it left in the file would show
    // up in the counts.
    const auto minutes = reader.machineMinutes(minute(0), minute(1000));
    ASSERT_EQ(minutes.size(), static_cast<std::size_t>(written));
    EXPECT_TRUE(reader.allPoints(minute(written), minute(1000)).empty());
    EXPECT_EQ(reader.events(minute(0), minute(1000)).size(),
              2u * static_cast<std::size_t>(written));
    SqliteDatabase raw(file, false);
    // The browser and the editor are in each minute and are stored once, which gives the 2.
    // Entities added by the failed minute must be gone as well.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM entities"), 2 + 40 * written);
}

// Another program holding the file's lock pauses the history; once the lock is gone the same
// store opens again and writes, and what was committed before is all still there.
TEST_F(HistoryStoreTest, ALockHeldByAnotherConnectionIsTheFileInUse) {
    HistoryStore store(file, HistoryStore::defaultMaxBytes, 0);
    ASSERT_TRUE(store.openForWriting());
    ASSERT_TRUE(store.write(fixtureMinutes()[0], fixtureEvents()[0]));

    SqliteDatabase other(file, false);
    ASSERT_FALSE(other.execute("BEGIN EXCLUSIVE"));
    // The failed write must leave nothing behind, as the same minute is written again once the
    // lock is gone.
    EXPECT_FALSE(store.write(fixtureMinutes()[1], fixtureEvents()[1]));
    EXPECT_EQ(store.problem(), HistoryProblem::inUse) << store.problemDetail();
    HistoryStore second(file, HistoryStore::defaultMaxBytes, 0);
    EXPECT_FALSE(second.openForWriting());
    EXPECT_EQ(second.problem(), HistoryProblem::inUse) << second.problemDetail();

    ASSERT_FALSE(other.execute("COMMIT"));
    // Releasing the lock is not enough by itself: the store is opened again, and that clears its
    // problem.
    ASSERT_TRUE(store.openForWriting()) << store.problemDetail();
    EXPECT_EQ(store.problem(), std::nullopt);
    ASSERT_TRUE(store.write(fixtureMinutes()[1], fixtureEvents()[1]));
    EXPECT_EQ(store.machineMinutes(minute(0), minute(3)).size(), 2u);
    // Two batches of two events. Remains of the refused write would make it six.
    EXPECT_EQ(store.events(minute(0), minute(3)).size(), 4u);
}

// An I/O error is sorted by the system's errno: the same SQLITE_IOERR_WRITE means full with
// ENOSPC, read-only with EROFS and other with EIO. Extended codes have to count as their base code
// too: SQLITE_BUSY_SNAPSHOT is 517, whose low byte is 5, SQLITE_BUSY.
TEST(SqliteFailures, AreToldApartByCodeAndBySystemError) {
    struct Case {
        int code;
        int systemErrno;
        SqliteFailure failure;
    };
    const Case cases[] = {
        {SQLITE_BUSY, 0, SqliteFailure::busy},
        {SQLITE_BUSY_SNAPSHOT, 0, SqliteFailure::busy},
        {SQLITE_LOCKED, 0, SqliteFailure::busy},
        {SQLITE_FULL, 0, SqliteFailure::full},
        {SQLITE_IOERR_WRITE, ENOSPC, SqliteFailure::full},
        {SQLITE_IOERR_SHMSIZE, ENOSPC, SqliteFailure::full},
        {SQLITE_IOERR_FSYNC, EDQUOT, SqliteFailure::full},
        {SQLITE_IOERR_WRITE, EROFS, SqliteFailure::readOnly},
        {SQLITE_IOERR_WRITE, EIO, SqliteFailure::other},
        {SQLITE_READONLY, 0, SqliteFailure::readOnly},
        {SQLITE_CANTOPEN, EACCES, SqliteFailure::readOnly},
        {SQLITE_PERM, 0, SqliteFailure::readOnly},
        {SQLITE_CORRUPT, 0, SqliteFailure::damaged},
        {SQLITE_NOTADB, 0, SqliteFailure::damaged},
        {SQLITE_ERROR, 0, SqliteFailure::other},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(classify(each.code, each.systemErrno), each.failure)
            << each.code << " with errno " << each.systemErrno;
    }
}

TEST(HistoryProblems, HaveTheUsersWords) {
    const std::pair<HistoryProblem, std::string_view> words[] = {
        {HistoryProblem::full, "the disk is full"},
        {HistoryProblem::inUse, "the file is in use"},
        {HistoryProblem::unwritable, "its folder cannot be written"},
        {HistoryProblem::failed, "its file could not be written"},
    };
    // The texts are compared word for word, so a change of wording in describe needs the same
    // change here.
    for (const auto& [problem, text] : words) EXPECT_EQ(describe(problem), text);
}

// An absolute state folder wins over the home folder. A relative one is ignored, as is a missing
// one, and the path falls back to .local/state under the home folder. With an empty value and no
// home there is nothing to build on, so the result is empty.
TEST(HistoryStateFolder, FollowsTheXdgRule) {
    EXPECT_EQ(userStateFolder("/state", "/home/u"), fs::path("/state"));
    EXPECT_EQ(userStateFolder("relative", "/home/u"), fs::path("/home/u/.local/state"));
    EXPECT_EQ(userStateFolder(nullptr, "/home/u"), fs::path("/home/u/.local/state"));
    EXPECT_EQ(userStateFolder("", nullptr), std::nullopt);
}

}  // namespace
}  // namespace yipp
