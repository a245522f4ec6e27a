/*
 * Runs jobs through a worker object that lives on the thread, so the event queue there keeps their
 * order. Jobs enter through enqueue(), attempt() keeps their exceptions from escaping, and stop()
 * ends the event loop and joins the thread.
 */
#include "app/desktop/threads/worker_thread.hpp"

#include <exception>

namespace yipp {

WorkerThread::WorkerThread(const QString& name, Logger log, QThread::Priority priority)
    : name_(name), log_(std::move(log)), worker_(new QObject) {
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(name);
    thread_.start(priority);
}

WorkerThread::~WorkerThread() {
    stop();
}

void WorkerThread::finishQueued() {
    runAndWait([] {});
}

void WorkerThread::stop() {
    if (stopped_) return;
    stopped_ = true;
    // Set before quit(), so queued jobs that still get their turn see the flag and skip
    // themselves.
    thread_.requestInterruption();
    thread_.quit();
    thread_.wait();
}

void WorkerThread::enqueue(std::function<void()> job, Qt::ConnectionType type) {
    // worker_ is deleted when the thread finishes, so nothing may be posted to it after stop().
    if (stopped_) return;
    QMetaObject::invokeMethod(
        worker_,
        [job = std::move(job)] {
            if (!QThread::currentThread()->isInterruptionRequested()) job();
        },
        type);
}

bool WorkerThread::attempt(const std::function<void()>& job, std::string* failure,
                           bool logFailure) const {
    std::string what;
    try {
        job();
        return true;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
        what = "an exception of unknown type";
    }
    if (logFailure) log_.error("a job on the " + name_.toStdString() + " thread failed: " + what);
    if (failure) *failure = std::move(what);
    return false;
}

}  // namespace yipp
