#include "core/sampling/sampler.hpp"

#include "core/sampling/system_info.hpp"

namespace yipp {

Sampler::Sampler(std::shared_ptr<ProcessSource> source, AppGrouper grouper,
                 std::shared_ptr<MachineStateSource> machine)
    : Sampler(std::move(source), std::move(grouper), std::move(machine), std::nullopt) {}

Sampler::Sampler(std::shared_ptr<ProcessSource> source, AppGrouper grouper,
                 std::shared_ptr<MachineStateSource> machine, std::optional<KillWatch> kills,
                 std::shared_ptr<UnitCpuSource> units, std::shared_ptr<UnitDiskSource> unitDisks)
    : source_(std::move(source)),
      grouper_(std::move(grouper)),
      machine_(std::move(machine)),
      units_(std::move(units)),
      finished_(units_, SystemInfo::logicalCores()),
      unitDisk_(std::move(unitDisks)),
      kills_(std::move(kills)) {}

Snapshot Sampler::sample(double now) {
    Snapshot snapshot;
    sampleInto(now, snapshot);
    return snapshot;
}

void Sampler::sampleInto(double now, Snapshot& snapshot) {
    // Kills are counted before the process list is taken, so each one's victim is already gone
    // from it (or on its way out) and never matched against what vanished before the kill.
    if (kills_) kills_->countKills();
    source_->snapshotInto(records_);
    calculator_.samplesInto(records_, now, samples_);
    grouper_.groupInto(samples_, snapshot.entities);
    finished_.credit(snapshot.entities, now);
    // An app's unit counts its disk once, children and writeback included; its members' own
    // readings then add nothing.
    unitDisk_.credit(snapshot.entities, now);
    processDisk_.credit(
        snapshot.entities, [this](const std::string& unit) { return unitDisk_.counted(unit); },
        now);
    // The machine is read after the process pass, so its busy figure covers the same span.
    snapshot.machine = machine_->read();
    // The next process pass reads every process's disk counter while the disk is strained.
    source_->setIoStrained(snapshot.machine.ioStrainedAtDefaultBars());
    snapshot.kills.clear();
    if (kills_) snapshot.kills = kills_->observe(snapshot.entities);
}

void Sampler::reset() {
    calculator_ = CPUCalculator{};
    finished_.reset();
    unitDisk_.reset();
    processDisk_.reset();
    machine_->reset();
    source_->setIoStrained(false);
    if (kills_) kills_->reset();
}

}  // namespace yipp
