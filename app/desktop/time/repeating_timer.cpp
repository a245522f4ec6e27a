#include "app/desktop/time/repeating_timer.hpp"

namespace yipp {

void RepeatingTimer::start(double interval, double tolerance, std::function<void()> task) {
    stop();
    interval_ = interval;
    tolerance_ = tolerance;
    task_ = std::move(task);
    scheduleNext();
}

void RepeatingTimer::stop() {
    if (pending_) timers_.cancel(*pending_);
    pending_.reset();
}

void RepeatingTimer::scheduleNext() {
    pending_ = timers_.schedule(interval_, tolerance_, [this] {
        pending_.reset();
        scheduleNext();  // before the task, so the task may stop the timer
        if (task_) task_();
    });
}

}  // namespace yipp
