/*
 * Divides a counter's growth by the seconds between calls: 100, then 300 two seconds later, gives
 * 100.
 */
#include "core/sampling/counter_rate.hpp"

namespace yipp {

double CounterRate::perSecond(uint64_t count, double now) {
    const std::optional<Reading> before = previous_;
    previous_ = Reading{count, now};
    if (!before || !(now > before->time) || count < before->count) return 0;
    return static_cast<double>(count - before->count) / (now - before->time);
}

}  // namespace yipp
