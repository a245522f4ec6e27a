/*
 * Queues each request with its own copy of the pids for one worker thread, where the stored closer
 * runs.
 */
#include "app/desktop/closers/async_window_closer.hpp"

#include <string>
#include <utility>

namespace yipp {

AsyncWindowCloser::AsyncWindowCloser(Close close, QObject* parent)
    : AsyncWindowCloser(std::move(close), Logger(makeSystemLogSink(), "window-closer"), parent) {}

AsyncWindowCloser::AsyncWindowCloser(Close close, Logger log, QObject* parent)
    : QObject(parent),
      close_(std::move(close)),
      thread_(QStringLiteral("window-closer"), std::move(log)) {}

void AsyncWindowCloser::closeWindowsOf(std::vector<int32_t> pids,
                                       std::function<void(bool asked)> done) {
    // The job borrows close_ by pointer; thread_ is declared after it and so is destroyed first,
    // before the closer goes.
    const Close* close = &close_;
    thread_.run([close, pids = std::move(pids)] { return (*close)(pids); }, this, std::move(done),
                [](const std::string&) { return false; });
}

}  // namespace yipp
