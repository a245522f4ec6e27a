#pragma once

#include <cstdint>
#include <functional>

#include "core/common/date.hpp"

namespace yipp {

// The two clocks the app reads: monotonic uptime for durations, the wall clock for dates.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double uptime() const = 0;  // seconds; stops while the machine sleeps
    virtual Date now() const = 0;
};

using TimerID = uint64_t;

// Delayed work on the main thread. Tests drive a manual implementation by hand.
class Timers {
public:
    virtual ~Timers() = default;
    // Runs `task` once, `delay` seconds from now. A tolerance above zero lets the system
    // coalesce wake-ups by up to that many seconds.
    virtual TimerID schedule(double delay, double tolerance, std::function<void()> task) = 0;
    // Cancelling an unknown or finished timer does nothing.
    virtual void cancel(TimerID id) = 0;
};

}  // namespace yipp
