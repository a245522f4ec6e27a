#include "core/sampling/sampler.hpp"

namespace yipp {

Sampler::Sampler(std::shared_ptr<ProcessSource> source, AppGrouper grouper,
                 std::shared_ptr<MachineStateSource> machine)
    : source_(std::move(source)), grouper_(std::move(grouper)), machine_(std::move(machine)) {}

Snapshot Sampler::sample(double now) {
    const std::vector<RawProcess> records = source_->snapshot();
    const std::vector<ProcessSample> samples = calculator_.samples(records, now);
    Snapshot snapshot;
    snapshot.entities = grouper_.group(samples);
    // The machine is read after the process pass, so its busy figure covers the same span.
    snapshot.machine = machine_->read();
    return snapshot;
}

void Sampler::reset() {
    calculator_ = CPUCalculator{};
    machine_->reset();
}

}  // namespace yipp
