#pragma once

#include <cstdint>
#include <memory>

#include "core/sampling/sampler.hpp"
#include "tests/fakes/fake_app_info_provider.hpp"
#include "tests/fakes/fake_machine_state_source.hpp"
#include "tests/fakes/fake_process_source.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp::testing {

// A real sampler over fake sources, so CPU figures come from cumulative counters.
struct SamplerOverFakes {
    std::shared_ptr<FakeProcessSource> source = std::make_shared<FakeProcessSource>();
    std::shared_ptr<FakeMachineStateSource> machine = std::make_shared<FakeMachineStateSource>();

    AppGrouper grouper() const {
        return AppGrouper(1, 501, std::make_shared<FakeAppInfoProvider>());
    }

    Sampler sampler{source, grouper(), machine};

    // One busy process, "/usr/bin/busy", that has used `nanos` of CPU time so far.
    void setBusyCPU(uint64_t nanos) {
        source->processes = {rawProcess(10, "/usr/bin/busy", nanos, 4096)};
    }
};

}  // namespace yipp::testing
