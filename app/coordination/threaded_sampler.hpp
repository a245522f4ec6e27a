#pragma once

#include <QObject>
#include <memory>
#include <mutex>
#include <optional>

#include "app/coordination/async_sampler.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/threads/worker_thread.hpp"
#include "app/desktop/time/qt_clock.hpp"

namespace yipp {

// Runs a Sampler on a worker thread of its own, one call at a time, and delivers the results
// back on the thread that owns this object. The worker keeps the pace on its own timer, so the
// main thread never waits for a sample and wakes once per tick.
class ThreadedSampler : public QObject, public AsyncSampler {
public:
    using SampleDone = std::function<void(std::optional<Snapshot> snapshot, std::string failure)>;

    // Logs what goes wrong on its thread to the system log.
    explicit ThreadedSampler(std::unique_ptr<Sampler> sampler, QObject* parent = nullptr);
    ThreadedSampler(std::unique_ptr<Sampler> sampler, Logger log, QObject* parent = nullptr);
    ~ThreadedSampler() override;

    // One sample now, outside any pace.
    void sample(double now, SampleDone done);

    void startPace(double interval, Tick tick) override;
    void changePace(double interval) override;
    void stopPace() override;
    void giveBack(Snapshot snapshot) override;
    void reset(std::function<void()> done) override;

private:
    struct Answer {
        double now = 0;
        std::optional<Snapshot> snapshot;
        std::string failure;
    };
    // What the worker keeps of the pace; touched on the worker thread only.
    struct Pace {
        double interval = 0;
        Tick tick;
        std::optional<TimerID> next;
    };

    // On the worker thread.
    void tickOnThread();
    void waitOnThread();
    void stopOnThread();
    Answer sampleOnThread(double now);

    std::unique_ptr<Sampler> sampler_;
    QtClock clock_;
    std::unique_ptr<QtTimers> timers_;  // made on the worker thread, and ended there
    std::optional<Pace> pace_;
    std::mutex spareMutex_;
    std::optional<Snapshot> spare_;  // handed back by the main thread, filled by the next tick
    // Finishes the call in flight before the sampler goes; answers still due are dropped.
    WorkerThread thread_;
};

}  // namespace yipp
