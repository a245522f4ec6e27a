#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/desktop/logger.hpp"
#include "app/desktop/threads/worker_thread.hpp"

namespace yipp {

// Runs a window closer that waits on other processes (the X server's replies, KWin's D-Bus
// exchange) on a thread of its own, one request at a time, and answers on the thread that owns
// this object. The GUI thread never waits for the desktop.
class AsyncWindowCloser : public QObject {
public:
    // Asks the windows of an app's processes to close; true when some window took the request.
    // Runs on the closer's thread.
    using Close = std::function<bool(const std::vector<int32_t>& pids)>;

    // Logs what goes wrong on its thread to the system log.
    explicit AsyncWindowCloser(Close close, QObject* parent = nullptr);
    AsyncWindowCloser(Close close, Logger log, QObject* parent = nullptr);

    // A closer that throws answers false: no window took the request.
    void closeWindowsOf(std::vector<int32_t> pids, std::function<void(bool asked)> done);

private:
    Close close_;
    // Waits for the request in flight; answers still due are dropped with this object.
    WorkerThread thread_;
};

}  // namespace yipp
