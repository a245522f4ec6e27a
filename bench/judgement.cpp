// The judgement of one tick at 1,000 entities, 50 of them breaching, and the learning of it.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/judgement/sensitivity.hpp"
#include "core/judgement/usual_usage.hpp"
#include "core/judgement/watch_pipeline.hpp"

namespace {

using namespace yipp;

constexpr int entityCount = 1000;
constexpr int breachingCount = 50;
constexpr uint64_t GiB = 1'073'741'824ULL;

// The start ticks are derived from the pid, so members with different pids never share an
// identity; pid 2 gets 2,000,000.
ProcessSample member(int32_t pid, const std::string& path, double cpu, uint64_t memory) {
    RawProcess process;
    process.identity = ProcessIdentity{pid, 1'000'000ULL * static_cast<uint64_t>(pid)};
    process.name = "helper";
    process.path = path;
    process.memoryBytes = memory;
    return ProcessSample{process, cpu};
}

// Apps with three processes each; the first 50 use 150 % CPU, every other one of them 3 GiB.
std::vector<Entity> makeEntities() {
    std::vector<Entity> entities;
    entities.reserve(entityCount);
    for (int i = 0; i < entityCount; ++i) {
        const std::string id = "org.example.application-number-" + std::to_string(i);
        const std::string path = "/opt/example/application-number-" + std::to_string(i) + "/bin";
        const bool breaching = i < breachingCount;
        const double cpu = breaching ? 50 : 0.3;
        // CPU and memory are set per member, so an app's totals are three times as large: 3 × 50 =
        // 150 % CPU and 3 × 1 GiB. Even indexes below 50 get the high memory, which makes 25 such
        // apps.
        const uint64_t memory = breaching && i % 2 == 0 ? GiB : 40'000'000;
        std::vector<ProcessSample> members;
        // Pids run on without overlap: app 2 owns 6, 7 and 8, and its first pid, i * 3, is also
        // the one handed to the entity below.
        for (int32_t m = 0; m < 3; ++m) members.push_back(member(i * 3 + m, path, cpu, memory));
        entities.emplace_back(EntityKey::app(id), id, path + ".app", i * 3, std::move(members),
                              true);
    }
    return entities;
}

// Hot (CPU strain) with critical memory pressure, on 8 cores and 16 GiB.
MachineState strainedMachine() {
    MachineState machine = MachineState::calm(8, 16 * GiB);
    machine.thermal = ThermalLevel::serious;
    machine.memoryPressure = MemoryPressure::critical;
    machine.cpuBusy = 0.3;
    return machine;
}

void WatchPipelineStep(benchmark::State& state) {
    const std::vector<Entity> entities = makeEntities();
    const MachineState machine = strainedMachine();
    const Limits limits = yipp::limits(Sensitivity::balanced);
    // Entities 1 and 3, picked here and for the snooze below, have odd indexes below 50, so they
    // carry the high CPU but not the high memory.
    const WatchPipeline::Bowls bowls{{entities[1].key, Bowl::big}};
    const UsualUsage usual;
    const std::unordered_set<EntityKey> snoozed{entities[3].key};
    const auto isMuted = [&](const EntityKey& key) { return snoozed.contains(key); };
    // One pipeline serves the whole run, so whatever it keeps from one step is there for the next,
    // while `now` moves on by 5 each time.
    WatchPipeline pipeline;
    double now = 0;
    std::size_t breaches = 0;
    for (auto _ : state) {
        const WatchPipeline::Step step =
            pipeline.step(entities, machine, limits, bowls, usual, isMuted, false, now);
        // Overwritten on each pass, so the counter shows the last step's breaches, not a sum.
        breaches = step.breaches.size();
        benchmark::DoNotOptimize(step);
        now += 5;
    }
    state.counters["breaches"] = static_cast<double>(breaches);
}
BENCHMARK(WatchPipelineStep)->Unit(benchmark::kMicrosecond);

void UsualUsageRecord(benchmark::State& state) {
    const std::vector<Entity> entities = makeEntities();
    UsualUsage usual;
    Date date{7e8};
    for (auto _ : state) {
        usual.record(entities, 5, 15, date);
        // Each record gets a later date than the one before, on one UsualUsage kept across
        // iterations.
        date = date.adding(5);
        benchmark::ClobberMemory();
    }
    state.counters["stats"] = static_cast<double>(usual.stats().size());
}
BENCHMARK(UsualUsageRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
