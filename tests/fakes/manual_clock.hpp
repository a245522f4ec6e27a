#pragma once

#include <functional>
#include <map>
#include <utility>

#include "app/desktop/time/clock.hpp"

namespace yipp::testing {

// A clock and timers that move only when the test says so. Due tasks run in time order,
// with the clock set to each task's due time; tasks scheduled meanwhile run too when due.
class ManualClock : public Clock, public Timers {
public:
    double uptimeNow = 1000.0;        // seconds
    std::size_t scheduledCount = 0;   // every task ever scheduled
    Date date = Date{800'000'000.0};  // wall clock; moves with uptime in advance()

    double uptime() const override { return uptimeNow; }
    Date now() const override { return date; }

    TimerID schedule(double delay, double /*tolerance*/, std::function<void()> task) override {
        const TimerID id = nextID_++;
        ++scheduledCount;
        tasks_.emplace(std::make_pair(uptimeNow + std::max(delay, 0.0), id), std::move(task));
        return id;
    }

    void cancel(TimerID id) override {
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            if (it->first.second == id) {
                tasks_.erase(it);
                return;
            }
        }
    }

    // Moves both clocks forward, running every task that falls due on the way.
    void advance(double seconds) {
        const double target = uptimeNow + seconds;
        while (!tasks_.empty() && tasks_.begin()->first.first <= target) {
            auto next = tasks_.extract(tasks_.begin());
            moveTo(next.key().first);
            next.mapped()();
        }
        moveTo(target);
    }

    // Runs the tasks due now without moving the clock.
    void runDue() { advance(0); }

    std::size_t pendingCount() const { return tasks_.size(); }

private:
    void moveTo(double uptime) {
        date = date.adding(uptime - uptimeNow);
        uptimeNow = uptime;
    }

    TimerID nextID_ = 1;
    std::map<std::pair<double, TimerID>, std::function<void()>> tasks_;
};

}  // namespace yipp::testing
