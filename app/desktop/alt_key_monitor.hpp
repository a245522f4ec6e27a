#pragma once

#include <QObject>
#include <functional>

#include "app/desktop/time/repeating_timer.hpp"

namespace yipp {

// Whether Alt is held, polled every 0.1 s while started.
// Several monitors may run at once: the popover shares one, settings tabs make their own.
class AltKeyMonitor : public QObject {
    Q_OBJECT

public:
    using ModifierQuery = std::function<bool()>;

    // `altHeld` reads the keyboard now; by default it asks the application.
    explicit AltKeyMonitor(Timers& timers, ModifierQuery altHeld = {}, QObject* parent = nullptr);

    static constexpr double pollInterval = 0.1;  // seconds

    bool isAltDown() const { return down_; }
    bool isRunning() const { return timer_.isRunning(); }
    // The first reading comes one interval after start, never at once.
    void start();
    // Stops polling; the key then counts as released.
    void stop();

signals:
    void altDownChanged(bool down);

private:
    void set(bool down);

    RepeatingTimer timer_;
    ModifierQuery altHeld_;
    bool down_ = false;
};

}  // namespace yipp
