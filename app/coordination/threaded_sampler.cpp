#include "app/coordination/threaded_sampler.hpp"

#include <QMetaObject>
#include <QPointer>
#include <exception>
#include <string>

namespace yipp {

ThreadedSampler::ThreadedSampler(std::unique_ptr<Sampler> sampler, QObject* parent)
    : QObject(parent), sampler_(std::move(sampler)), worker_(new QObject) {
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("sampler"));
    thread_.start(QThread::LowPriority);
}

ThreadedSampler::~ThreadedSampler() {
    // Finishes the call in flight; answers still queued for this object are dropped with it.
    thread_.quit();
    thread_.wait();
}

void ThreadedSampler::sample(double now, SampleDone done) {
    QPointer<ThreadedSampler> self(this);
    Sampler* sampler = sampler_.get();
    QMetaObject::invokeMethod(worker_, [self, sampler, now, done = std::move(done)]() mutable {
        std::optional<Snapshot> snapshot;
        std::string failure;
        // Nothing may cross the thread boundary but the answer; a failed tick is skipped, and
        // what went wrong travels with it to the log.
        try {
            snapshot = sampler->sample(now);
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "an exception of unknown type";
        }
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [done = std::move(done), snapshot = std::move(snapshot),
             failure = std::move(failure)]() mutable {
                done(std::move(snapshot), std::move(failure));
            },
            Qt::QueuedConnection);
    });
}

void ThreadedSampler::reset(std::function<void()> done) {
    QPointer<ThreadedSampler> self(this);
    Sampler* sampler = sampler_.get();
    QMetaObject::invokeMethod(worker_, [self, sampler, done = std::move(done)]() mutable {
        sampler->reset();
        if (!self) return;
        QMetaObject::invokeMethod(self.data(), std::move(done), Qt::QueuedConnection);
    });
}

}  // namespace yipp
