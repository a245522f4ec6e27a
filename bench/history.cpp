// The usage history: one tick folded into the minute and one minute's write at 1,000 processes
// (each its own entity), and reading what the history window shows for a week; the size of a
// week's file is printed as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/history/history_store.hpp"
#include "core/history/minute_aggregator.hpp"

namespace {

using namespace yipp;

constexpr int processCount = 1000;
constexpr int ticksPerMinute = 12;  // the default 5-second pace
constexpr int weekMinutes = 7 * 24 * 60;
// A multiple of 60 (28,333,334 × 60), so it falls on the start of a minute and offsets below 60 s
// stay inside it.
const Date start = Date::fromUnix(1'700'000'040);

// mkdtemp fills in the X's in place, which is why the pattern is a writable string.
std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "yipp-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

std::vector<Entity> makeEntities(int tick) {
    std::vector<Entity> entities;
    entities.reserve(processCount);
    for (int i = 0; i < processCount; ++i) {
        Entity entity;
        entity.key = EntityKey::process("/usr/lib/example/program-number-" + std::to_string(i));
        entity.displayName = "program-number-" + std::to_string(i);
        // Spreads the load without randomness, so runs are comparable: entity 13 at tick 0 gets
        // 94.9 / 4 = 23.725 %. The tick shifts the figures, so a minute's samples differ.
        entity.cpuPercent = std::fmod(i * 7.3 + tick, 100.0) / (i % 10 + 1);
        // The product reaches at most 999 × 7919 = 7,911,081, well within an int.
        entity.memoryBytes = static_cast<uint64_t>(1'000'000 + (i * 7919) % 900'000'000);
        entities.push_back(std::move(entity));
    }
    return entities;
}

MachineState machine() {
    MachineState state = MachineState::calm(8, 16ULL << 30);
    state.cpuBusy = 0.4;
    return state;
}

void BM_FoldOneTick(benchmark::State& state) {
    const auto entities = makeEntities(0);
    MinuteAggregator aggregator;
    int tick = 0;
    for (auto _ : state) {
        // Stays inside one minute: only the folding is timed.
        aggregator.add(entities, machine(), Strain{}, start.adding(tick++ % 50));
    }
}
BENCHMARK(BM_FoldOneTick);

void BM_WriteOneMinute(benchmark::State& state) {
    const auto folder = freshFolder();
    HistoryStore store(folder / "history.sqlite3");
    store.openForWriting();
    std::vector<std::vector<Entity>> ticks;
    // Built once before the loop, so making the strings isn't part of the measurement.
    for (int tick = 0; tick < ticksPerMinute; ++tick) ticks.push_back(makeEntities(tick));
    int minute = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new aggregator for each iteration holds exactly one minute: the last tick falls at 11
        // × 5 = 55 s. Filling it happens while the clock is stopped.
        MinuteAggregator aggregator;
        for (int tick = 0; tick < ticksPerMinute; ++tick) {
            aggregator.add(ticks[static_cast<std::size_t>(tick)], machine(), Strain{},
                           start.adding(60.0 * minute + tick * 5));
        }
        state.ResumeTiming();
        // What happens once a minute: the top entities picked and one transaction written.
        const auto finished = aggregator.finish();
        store.write(*finished, {});
        // Each write gets a minute of its own, so the file grows as in real use instead of the
        // same minute being written again.
        ++minute;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteOneMinute)->Unit(benchmark::kMillisecond);

// A busy week: 25 entities a minute out of a pool of 60, a bark every hour.
void writeWeek(HistoryStore& store) {
    for (int minute = 0; minute < weekMinutes; ++minute) {
        // CPU strain holds for the first 10 minutes of every 300.
        HistoryMinute record{start.adding(60.0 * minute),      0.3,   MemoryPressure::normal,
                             Strain{minute % 300 < 10, false}, false, {}};
        for (int i = 0; i < 25; ++i) {
            // 7 and 60 share no factor, so the 25 ids within a minute are distinct. The set moves
            // on by one every half hour: at minute 90 the offset is 3, so i = 0 gives 3 and i = 9
            // gives 66 % 60 = 6.
            const int id = (i * 7 + minute / 30) % 60;
            record.usage.push_back(HistoryUsage{
                EntityKey::app("org.example.Application" + std::to_string(id) + ".desktop"),
                "Application " + std::to_string(id), 10.0 + id, 20.0 + id,
                100'000'000ULL * static_cast<uint64_t>(id + 1),
                110'000'000ULL * static_cast<uint64_t>(id + 1)});
        }
        std::vector<HistoryEvent> events;
        // Makes 7 × 24 = 168 events in the week.
        if (minute % 60 == 0) {
            events.push_back(HistoryEvent{record.start.adding(10), HistoryEventKind::bark,
                                          record.usage.front().key, "Application", Resource::cpu,
                                          "strain"});
        }
        store.write(record, events);
    }
}

void BM_ReadAWeekForTheWindow(benchmark::State& state) {
    const auto folder = freshFolder();
    const auto file = folder / "history.sqlite3";
    {
        // The inner block destroys the writer before a reader opens the file and before its size
        // is taken.
        HistoryStore writer(file);
        writer.openForWriting();
        writeWeek(writer);
    }
    const Date to = start.adding(60.0 * weekMinutes);
    // Seven days are 10,080 minutes, so `from` is exactly `start` and the whole file is in range.
    const Date from = to.adding(-7 * 86400.0);
    for (auto _ : state) {
        // Opened anew in each iteration, so the time includes opening the file, as when the window
        // is first shown.
        HistoryStore reader(file);
        reader.openForReading();
        benchmark::DoNotOptimize(reader.machineMinutes(from, to));
        const auto totals = reader.topTotals(from, to, 20);
        benchmark::DoNotOptimize(reader.events(from, to));
        // Reads the series of the five top entities; the second condition covers a result with
        // fewer.
        for (std::size_t i = 0; i < 5 && i < totals.size(); ++i) {
            benchmark::DoNotOptimize(reader.points(totals[i].key, from, to));
        }
    }
    state.counters["week file MiB"] =
        static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    std::filesystem::remove_all(folder);
}
// The number of iterations is fixed, so the library doesn't rerun the costly week of writes while
// it looks for a suitable count.
BENCHMARK(BM_ReadAWeekForTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
