/*
 * Hands each request to a worker object on a second thread, then posts the answer back to this
 * object's own thread as a queued call.
 */
#include "app/desktop/closers/async_window_closer.hpp"

#include <QMetaObject>
#include <QPointer>

namespace yipp {

AsyncWindowCloser::AsyncWindowCloser(Close close, QObject* parent)
    : QObject(parent), close_(std::move(close)), worker_(new QObject) {
    worker_->moveToThread(&thread_);
    // The worker lives on that thread, so it is deleted there as the thread ends.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("window-closer"));
    thread_.start();
}

AsyncWindowCloser::~AsyncWindowCloser() {
    thread_.quit();
    thread_.wait();
}

void AsyncWindowCloser::closeWindowsOf(std::vector<int32_t> pids,
                                       std::function<void(bool asked)> done) {
    QPointer<AsyncWindowCloser> self(this);
    // The pointer stays good for a running request because the destructor waits for the thread
    // before close_ goes.
    const Close* close = &close_;
    QMetaObject::invokeMethod(worker_, [self, close, pids = std::move(pids),
                                        done = std::move(done)]() mutable {
        const bool asked = (*close)(pids);
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(), [done = std::move(done), asked] { done(asked); }, Qt::QueuedConnection);
    });
}

}  // namespace yipp
