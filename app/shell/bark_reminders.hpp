#pragma once

#include <array>
#include <functional>
#include <optional>

#include "app/desktop/time/clock.hpp"

namespace yipp {

// Barks again 10, 30 and 90 s after an alert while the dog keeps barking.
class BarkReminders {
public:
    static constexpr std::array<double, 3> offsets{10, 30, 90};  // seconds after the alert

    // `stillBarking` is asked before each reminder; `bark` plays one (it checks muting itself).
    BarkReminders(Timers& timers, std::function<bool()> stillBarking, std::function<void()> bark);
    ~BarkReminders() { cancel(); }
    BarkReminders(const BarkReminders&) = delete;
    BarkReminders& operator=(const BarkReminders&) = delete;

    // Starts the schedule afresh, cancelling one that runs.
    void restart();
    void cancel();
    bool isRunning() const { return pending_.has_value(); }

private:
    void scheduleFrom(std::size_t index, double elapsed);

    Timers& timers_;
    std::function<bool()> stillBarking_;
    std::function<void()> bark_;
    std::optional<TimerID> pending_;
};

}  // namespace yipp
