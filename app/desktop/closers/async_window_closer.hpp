#pragma once

#include <QObject>
#include <QThread>
#include <cstdint>
#include <functional>
#include <vector>

namespace yipp {

// Runs a window closer that waits on other processes (the X server's replies, KWin's D-Bus
// exchange) on a thread of its own, one request at a time, and answers on the thread that owns
// this object. The GUI thread never waits for the desktop.
class AsyncWindowCloser : public QObject {
public:
    // Asks the windows of an app's processes to close; true when some window took the request.
    // Runs on the closer's thread.
    using Close = std::function<bool(const std::vector<int32_t>& pids)>;

    explicit AsyncWindowCloser(Close close, QObject* parent = nullptr);
    // Waits for the request in flight; answers still due are dropped with this object.
    ~AsyncWindowCloser() override;

    void closeWindowsOf(std::vector<int32_t> pids, std::function<void(bool asked)> done);

private:
    Close close_;
    QThread thread_;
    QObject* worker_;  // lives on thread_; runs the requests in order
};

}  // namespace yipp
