#include "app/desktop/time/qt_clock.hpp"

#include <time.h>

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

QtTimers::~QtTimers() {
    for (auto& [id, timer] : pending_) delete timer;
}

TimerID QtTimers::schedule(double delay, double tolerance, std::function<void()> task) {
    const TimerID id = nextID_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(timerType(tolerance));
    timer->setInterval(static_cast<int>(std::lround(std::max(delay, 0.0) * 1000)));
    connect(timer, &QTimer::timeout, this, [this, id, task = std::move(task)] {
        if (const auto found = pending_.find(id); found != pending_.end()) {
            found->second->deleteLater();
            pending_.erase(found);
        }
        task();
    });
    pending_.emplace(id, timer);
    timer->start();
    return id;
}

void QtTimers::cancel(TimerID id) {
    const auto found = pending_.find(id);
    if (found == pending_.end()) return;
    found->second->stop();
    found->second->deleteLater();
    pending_.erase(found);
}

}  // namespace yipp
