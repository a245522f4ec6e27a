#pragma once

#include <QObject>
#include <memory>

#include "app/coordination/async_sampler.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/threads/worker_thread.hpp"

namespace yipp {

// Runs a Sampler on a worker thread of its own, one call at a time, and delivers the results
// back on the thread that owns this object. The main thread never waits for a sample.
class ThreadedSampler : public QObject, public AsyncSampler {
public:
    // Logs what goes wrong on its thread to the system log.
    explicit ThreadedSampler(std::unique_ptr<Sampler> sampler, QObject* parent = nullptr);
    ThreadedSampler(std::unique_ptr<Sampler> sampler, Logger log, QObject* parent = nullptr);

    void sample(double now, SampleDone done) override;
    void reset(std::function<void()> done) override;

private:
    std::unique_ptr<Sampler> sampler_;
    // Finishes the call in flight before the sampler goes; answers still due are dropped.
    WorkerThread thread_;
};

}  // namespace yipp
