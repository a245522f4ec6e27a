#pragma once

#include <functional>
#include <vector>

#include "core/sampling/process_source.hpp"

namespace yipp::testing {

// Returns whatever the test put in `processes`; `onSnapshot` lets a test log call order.
// `strainedAtSnapshots` keeps the I/O strain it had been told at each snapshot.
class FakeProcessSource : public ProcessSource {
public:
    std::vector<RawProcess> processes;
    int snapshotCalls = 0;
    std::function<void()> onSnapshot;
    bool ioStrained = false;
    std::vector<bool> strainedAtSnapshots;

    std::vector<RawProcess> snapshot() override {
        ++snapshotCalls;
        strainedAtSnapshots.push_back(ioStrained);
        if (onSnapshot) onSnapshot();
        return processes;
    }
    void setIoStrained(bool strained) override { ioStrained = strained; }
};

}  // namespace yipp::testing
