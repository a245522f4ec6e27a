#pragma once

#include <functional>

#include "core/sampling/machine_state_source.hpp"

namespace yipp::testing {

// Returns `state` on every read and counts the calls.
class FakeMachineStateSource : public MachineStateSource {
public:
    MachineState state = MachineState::calm(8, 8'589'934'592ULL);
    int readCalls = 0;
    int resetCalls = 0;
    std::function<void()> onRead;

    MachineState read() override {
        ++readCalls;
        if (onRead) onRead();
        return state;
    }
    void reset() override { ++resetCalls; }
};

}  // namespace yipp::testing
