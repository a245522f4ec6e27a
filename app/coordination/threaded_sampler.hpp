#pragma once

#include <QObject>
#include <QThread>
#include <memory>

#include "app/coordination/async_sampler.hpp"

namespace yipp {

// Runs a Sampler on a worker thread of its own, one call at a time, and delivers the results
// back on the thread that owns this object. The main thread never waits for a sample.
class ThreadedSampler : public QObject, public AsyncSampler {
public:
    explicit ThreadedSampler(std::unique_ptr<Sampler> sampler, QObject* parent = nullptr);
    ~ThreadedSampler() override;

    void sample(double now, SampleDone done) override;
    void reset(std::function<void()> done) override;

private:
    std::unique_ptr<Sampler> sampler_;
    QThread thread_;
    QObject* worker_;  // lives on thread_; runs the calls in order
};

}  // namespace yipp
