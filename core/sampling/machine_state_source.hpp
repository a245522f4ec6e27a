#pragma once

#include "core/sampling/machine_state.hpp"

namespace yipp {

// Where the machine-wide state comes from; safe to call from any thread.
class MachineStateSource {
public:
    virtual ~MachineStateSource() = default;
    virtual MachineState read() = 0;
    // Forgets the previous CPU ticks, so the next busy fraction is 0 rather than a gap's average.
    virtual void reset() = 0;
};

}  // namespace yipp
