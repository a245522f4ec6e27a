#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/kills/kill_watch.hpp"
#include "core/sampling/app_grouper.hpp"
#include "core/sampling/cpu_calculator.hpp"
#include "core/sampling/entity.hpp"
#include "core/sampling/finished_cpu_calculator.hpp"
#include "core/sampling/machine_state_source.hpp"
#include "core/sampling/process_disk_calculator.hpp"
#include "core/sampling/process_source.hpp"
#include "core/sampling/unit_disk_calculator.hpp"

namespace yipp {

// One tick's entities plus the machine state.
struct Snapshot {
    std::vector<Entity> entities;
    MachineState machine;
    std::vector<KillReport> kills;  // the system's out-of-memory kills since the previous tick

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The one entry point of sampling. Callers run it on one worker thread, one call at a time.
class Sampler {
public:
    Sampler(std::shared_ptr<ProcessSource> source, AppGrouper grouper,
            std::shared_ptr<MachineStateSource> machine);
    // With a kill watch, each snapshot also carries the kills since the previous one. With the
    // app units' CPU counters, an app's figure includes its processes that already ended.
    Sampler(std::shared_ptr<ProcessSource> source, AppGrouper grouper,
            std::shared_ptr<MachineStateSource> machine, std::optional<KillWatch> kills,
            std::shared_ptr<UnitCpuSource> units = nullptr,
            std::shared_ptr<UnitDiskSource> unitDisks = nullptr);

    // `now` is seconds on the caller's monotonic clock.
    Snapshot sample(double now);
    // The same into `snapshot`, reusing its storage: a caller that hands back the snapshot of
    // an earlier tick gets this one without an allocation per steady process.
    void sampleInto(double now, Snapshot& snapshot);
    void reset();

private:
    std::shared_ptr<ProcessSource> source_;
    AppGrouper grouper_;
    std::shared_ptr<MachineStateSource> machine_;
    CPUCalculator calculator_;
    std::shared_ptr<UnitCpuSource> units_;
    FinishedCpuCalculator finished_;
    UnitDiskCalculator unitDisk_;
    ProcessDiskCalculator processDisk_;
    std::optional<KillWatch> kills_;
    // Kept from tick to tick and assigned over, so steady processes cost no allocation here.
    std::vector<RawProcess> records_;
    std::vector<ProcessSample> samples_;
};

}  // namespace yipp
