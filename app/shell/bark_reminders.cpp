/*
 * Chains timers, each scheduled only after the previous one has barked, so at most one is pending
 * and cancelling it ends the series.
 */
#include "app/shell/bark_reminders.hpp"

namespace yipp {

BarkReminders::BarkReminders(Timers& timers, std::function<bool()> stillBarking,
                             std::function<void()> bark)
    : timers_(timers), stillBarking_(std::move(stillBarking)), bark_(std::move(bark)) {}

void BarkReminders::restart() {
    cancel();
    scheduleFrom(0, 0);
}

void BarkReminders::cancel() {
    if (pending_) timers_.cancel(*pending_);
    pending_.reset();
}

void BarkReminders::scheduleFrom(std::size_t index, double elapsed) {
    if (index >= offsets.size()) return;
    // Offsets count from the alert, so the waits are 10, 20 (30 - 10) and 60 (90 - 30) seconds.
    pending_ = timers_.schedule(offsets[index] - elapsed, 0, [this, index] {
        pending_.reset();
        if (!stillBarking_()) return;
        bark_();
        scheduleFrom(index + 1, offsets[index]);
    });
}

}  // namespace yipp
