#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace yipp::testing {

// Processes Qt events until `done` holds or a generous deadline passes. Only for work that
// really happens on another thread or process; timing logic uses the manual clock instead.
inline bool spinUntil(const std::function<bool()>& done, int deadlineMs = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace yipp::testing
