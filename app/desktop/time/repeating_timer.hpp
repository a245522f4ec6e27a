#pragma once

#include <functional>
#include <optional>

#include "app/desktop/time/clock.hpp"

namespace yipp {

// Runs a task every `interval` seconds on the injected timers until stopped or destroyed.
class RepeatingTimer {
public:
    explicit RepeatingTimer(Timers& timers) : timers_(timers) {}
    ~RepeatingTimer() { stop(); }
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    void start(double interval, double tolerance, std::function<void()> task);
    void stop();
    bool isRunning() const { return pending_.has_value(); }
    double interval() const { return interval_; }

private:
    void scheduleNext();

    Timers& timers_;
    std::function<void()> task_;
    double interval_ = 0;
    double tolerance_ = 0;
    std::optional<TimerID> pending_;
};

}  // namespace yipp
