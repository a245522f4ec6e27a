#include "app/desktop/time/qt_clock.hpp"

#include <time.h>

#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace yipp {

double QtClock::uptime() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Date QtClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnix(std::chrono::duration<double>(sinceEpoch).count());
}

Qt::TimerType QtTimers::timerType(double tolerance) {
    // Very coarse timers fire on whole seconds, so every such timer wakes the program at once.
    if (tolerance >= 1) return Qt::VeryCoarseTimer;
    // Coarse timers allow about 5 % of slack; that is within any tolerance we ask for.
    return tolerance > 0 ? Qt::CoarseTimer : Qt::PreciseTimer;
}

TimerID QtTimers::schedule(double delay, double tolerance, std::function<void()> task) {
    const TimerID id = nextID_++;
    const auto milliseconds = static_cast<int>(std::lround(std::max(delay, 0.0) * 1000));
    const int qtTimer = startTimer(milliseconds, timerType(tolerance));
    if (qtTimer != 0) pending_.push_back({id, qtTimer, std::move(task)});
    return id;
}

void QtTimers::cancel(TimerID id) {
    const auto found = std::ranges::find(pending_, id, &Pending::id);
    if (found == pending_.end()) return;
    killTimer(found->qtTimer);
    pending_.erase(found);
}

void QtTimers::timerEvent(QTimerEvent* event) {
    killTimer(event->timerId());  // every timer here fires once
    const auto found = std::ranges::find(pending_, event->timerId(), &Pending::qtTimer);
    if (found == pending_.end()) return;
    // Off the list before it runs, so the task may schedule or cancel timers.
    const std::function<void()> task = std::move(found->task);
    pending_.erase(found);
    task();
}

}  // namespace yipp
