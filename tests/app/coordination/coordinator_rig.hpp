#pragma once

#include <filesystem>
#include <memory>

#include "app/coordination/coordination.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/entity_builders.hpp"
#include "tests/fakes/fake_async_pauser.hpp"
#include "tests/fakes/fake_async_sampler.hpp"
#include "tests/fakes/fake_io_delegation.hpp"
#include "tests/fakes/fake_process_signaller.hpp"
#include "tests/fakes/in_memory_defaults_store.hpp"
#include "tests/fakes/manual_clock.hpp"
#include "tests/fakes/recording_log_sink.hpp"

namespace yipp::testing {

// 8 × 1024³ bytes.
constexpr uint64_t eightGiB = 8'589'934'592ULL;

// Two idle cores with memory to spare: nothing strains.
inline MachineState calmMachine() {
    return MachineState::calm(2, eightGiB);
}

// Two busy cores: enough to strain the CPU, so entities that hold a big share are over.
inline MachineState strainedMachine() {
    MachineState machine = MachineState::calm(2, eightGiB);
    // Only the CPU is strained: 0.9 of two cores is 1.8 cores busy, and the rest stays calm.
    machine.cpuBusy = 0.9;
    return machine;
}

// Tasks wait for I/O, and nothing else strains.
inline MachineState ioStrainedMachine() {
    MachineState machine = MachineState::calm(2, eightGiB);
    machine.ioSomeAvg10 = 30;
    return machine;
}

// Limits that complete a breach after 10 s over 50 % of a core, half the memory or 50 MB/s.
inline LimitsSetting quickLimits() {
    Limits limits(Limit{50, 10}, Limit{0.5, 10});
    limits.disk = Limit{50, 10};
    return LimitsSetting::custom(limits);
}

// The coordination room over fakes, a manual clock and a usual.json in a throwaway folder; its
// parts are at hand by name.
struct CoordinatorRig {
    ManualClock clock;
    std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<SettingsStore> settings =
        std::make_shared<SettingsStore>(defaults, clock.now());
    std::shared_ptr<FakeAsyncSampler> sampler = std::make_shared<FakeAsyncSampler>(clock);
    std::shared_ptr<FakeProcessSignaller> signaller = std::make_shared<FakeProcessSignaller>();
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    FixtureTree dataFolder;
    // What the history was handed, minute by minute.
    std::vector<std::pair<std::optional<HistoryMinute>, std::vector<HistoryEvent>>> historyWrites;
    std::shared_ptr<HistoryRecorder> history = std::make_shared<HistoryRecorder>(
        [this](std::optional<HistoryMinute> minute, std::vector<HistoryEvent> events) {
            historyWrites.emplace_back(std::move(minute), std::move(events));
        });
    std::shared_ptr<PausedApps> pausedApps = std::make_shared<PausedApps>();
    std::shared_ptr<FakeIoDelegation> ioDelegation;
    std::unique_ptr<Coordination> coordination;
    AppCoordinator* coordinator = nullptr;
    EntityCommands* commands = nullptr;
    AppPauses* pauses = nullptr;
    SystemKills* kills = nullptr;

    // `ioDelegated`: whether the io controller is delegated to the user's manager.
    explicit CoordinatorRig(std::shared_ptr<FakeAsyncPauser> pauser = nullptr,
                            bool ioDelegated = true)
        : ioDelegation(std::make_shared<FakeIoDelegation>(ioDelegated)) {
        if (pauser) PausedApps::listenTo(pauser->keeper, pausedApps);
        coordination = std::make_unique<Coordination>(CoordinationServices{
            .clock = clock,
            .timers = clock,
            .settings = settings,
            .sampler = sampler,
            .actions = std::make_shared<ProcessActions>(signaller),
            .usualStore = UsualUsageStore(dataFolder.root()),
            .log = log,
            .calendar = nullptr,
            .physicalMemory = eightGiB,
            .pauser = std::move(pauser),
            .pausedApps = pausedApps,
            .ioDelegation = ioDelegation,
            .history = history,
        });
        coordinator = &coordination->watch();
        commands = &coordination->commands();
        pauses = &coordination->pauses();
        kills = &coordination->kills();
        sampler->snapshot.machine = MachineState::calm(2, eightGiB);
    }

    // Thaws leftovers and starts the watch, as the shell does.
    void start() { coordination->start(); }

    // Replaces the whole snapshot from the next sample on, machine included. A test that wants a
    // calm machine has to pass one.
    void show(std::vector<Entity> entities, MachineState machine = strainedMachine()) {
        sampler->snapshot = Snapshot{std::move(entities), machine, {}};
    }

    // Lines logged at the error level.
    std::vector<std::string> errors() const {
        std::vector<std::string> messages;
        for (const auto& line : log->lines) {
            if (line.level == LogLevel::error) messages.push_back(line.message);
        }
        return messages;
    }
};

// Keeps the order and drops the kind of key, so an app and a process with the same payload would
// look alike.
inline std::vector<std::string> keysOf(const std::vector<Entity>& entities) {
    std::vector<std::string> keys;
    for (const Entity& entity : entities) keys.push_back(entity.key.payload());
    return keys;
}

}  // namespace yipp::testing
