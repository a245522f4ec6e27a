#pragma once

#include <QObject>
#include <vector>

#include "app/desktop/time/clock.hpp"

namespace yipp {

// CLOCK_MONOTONIC uptime and the system's wall clock.
class QtClock : public Clock {
public:
    double uptime() const override;
    Date now() const override;
};

// Single-shot timers of this object's own; coarse when a tolerance is given, and aligned to
// whole seconds when that tolerance is a second or more. Plain timer events rather than a
// QTimer each: the tray's frames fire every second or so, and a QTimer per firing costs an
// allocation and a deferred delete, which wakes the event loop once more.
class QtTimers : public QObject, public Timers {
public:
    explicit QtTimers(QObject* parent = nullptr) : QObject(parent) {}

    TimerID schedule(double delay, double tolerance, std::function<void()> task) override;
    void cancel(TimerID id) override;

    static Qt::TimerType timerType(double tolerance);  // seconds

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Pending {
        TimerID id;
        int qtTimer;  // Qt reuses these, so callers get ids of our own
        std::function<void()> task;
    };

    TimerID nextID_ = 1;
    std::vector<Pending> pending_;  // a handful at most
};

}  // namespace yipp
