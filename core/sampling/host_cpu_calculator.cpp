/*
 * Turns cumulative tick counts into a busy share: going from 100 of 400 to 150 of 600 gives
 * 50/200, or 0.25.
 */
#include "core/sampling/host_cpu_calculator.hpp"

#include <algorithm>

namespace yipp {

double HostCPUCalculator::busy(uint64_t busyTicks, uint64_t totalTicks) {
    double fraction = 0;
    // Without a baseline, or when the total stalls or a count falls, the result is 0.
    if (previous_ && totalTicks > previous_->total && busyTicks >= previous_->busy) {
        fraction = static_cast<double>(busyTicks - previous_->busy) /
                   static_cast<double>(totalTicks - previous_->total);
        fraction = std::min(fraction, 1.0);
    }
    previous_ = Ticks{busyTicks, totalTicks};
    return fraction;
}

}  // namespace yipp
