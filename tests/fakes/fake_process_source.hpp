#pragma once

#include <functional>
#include <vector>

#include "core/sampling/process_source.hpp"

namespace yipp::testing {

// Returns whatever the test put in `processes`; `onSnapshot` lets a test log call order.
class FakeProcessSource : public ProcessSource {
public:
    std::vector<RawProcess> processes;
    int snapshotCalls = 0;
    std::function<void()> onSnapshot;

    std::vector<RawProcess> snapshot() override {
        ++snapshotCalls;
        if (onSnapshot) onSnapshot();
        return processes;
    }
};

}  // namespace yipp::testing
