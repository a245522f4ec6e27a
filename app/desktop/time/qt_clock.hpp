#pragma once

#include <QObject>
#include <QTimer>
#include <unordered_map>

#include "app/desktop/time/clock.hpp"

namespace yipp {

// CLOCK_MONOTONIC uptime and the system's wall clock.
class QtClock : public Clock {
public:
    double uptime() const override;
    Date now() const override;
};

// Single-shot QTimers owned by this object; coarse when a tolerance is given, and aligned to
// whole seconds when that tolerance is a second or more.
class QtTimers : public QObject, public Timers {
public:
    explicit QtTimers(QObject* parent = nullptr) : QObject(parent) {}
    ~QtTimers() override;

    TimerID schedule(double delay, double tolerance, std::function<void()> task) override;
    void cancel(TimerID id) override;

    static Qt::TimerType timerType(double tolerance);  // seconds

private:
    TimerID nextID_ = 1;
    std::unordered_map<TimerID, QTimer*> pending_;
};

}  // namespace yipp
