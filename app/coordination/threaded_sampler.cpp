#include "app/coordination/threaded_sampler.hpp"

#include <QMetaObject>
#include <QPointer>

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

void ThreadedSampler::sample(double now, std::function<void(std::optional<Snapshot>)> done) {
    QPointer<ThreadedSampler> self(this);
    Sampler* sampler = sampler_.get();
    QMetaObject::invokeMethod(worker_, [self, sampler, now, done = std::move(done)]() mutable {
        std::optional<Snapshot> snapshot;
        try {
            snapshot = sampler->sample(now);
        } catch (...) {
            // Nothing may cross the thread boundary but the answer; a failed tick is skipped.
        }
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [done = std::move(done), snapshot = std::move(snapshot)]() mutable {
                done(std::move(snapshot));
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
