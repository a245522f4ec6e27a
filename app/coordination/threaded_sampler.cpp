#include "app/coordination/threaded_sampler.hpp"

#include <optional>
#include <string>
#include <utility>

namespace yipp {

ThreadedSampler::ThreadedSampler(std::unique_ptr<Sampler> sampler, QObject* parent)
    : ThreadedSampler(std::move(sampler), Logger(makeSystemLogSink(), "sampler"), parent) {}

ThreadedSampler::ThreadedSampler(std::unique_ptr<Sampler> sampler, Logger log, QObject* parent)
    : QObject(parent),
      sampler_(std::move(sampler)),
      thread_(QStringLiteral("sampler"), std::move(log), QThread::LowPriority) {}

ThreadedSampler::~ThreadedSampler() {
    // The worker's timers belong to its thread and end there.
    thread_.runAndWait([this] {
        pace_.reset();
        timers_.reset();
    });
}

void ThreadedSampler::sample(double now, SampleDone done) {
    // A failed tick is skipped, and what went wrong travels with it to the coordinator.
    thread_.run([this, now] { return sampleOnThread(now); }, this,
                [done = std::move(done)](Answer answer) {
                    done(std::move(answer.snapshot), std::move(answer.failure));
                });
}

void ThreadedSampler::startPace(double interval, Tick tick) {
    thread_.post([this, interval, tick = std::move(tick)]() mutable {
        stopOnThread();
        pace_ = Pace{interval, std::move(tick), std::nullopt};
        tickOnThread();
    });
}

void ThreadedSampler::changePace(double interval) {
    thread_.post([this, interval] {
        if (!pace_) return;
        pace_->interval = interval;
        waitOnThread();
    });
}

void ThreadedSampler::stopPace() {
    thread_.post([this] { stopOnThread(); });
}

void ThreadedSampler::giveBack(Snapshot snapshot) {
    // No job for this: the worker takes it at its next tick without being woken for it.
    const std::scoped_lock lock(spareMutex_);
    spare_ = std::move(snapshot);
}

void ThreadedSampler::reset(std::function<void()> done) {
    Sampler* sampler = sampler_.get();
    // The watch loop goes on after a failed reset as after a good one.
    thread_.run([sampler] { sampler->reset(); }, this, std::move(done), [](const std::string&) {});
}

void ThreadedSampler::tickOnThread() {
    if (!pace_) return;
    pace_->next.reset();
    // The next wait starts before the work, so a slow tick does not slow the pace.
    waitOnThread();
    Answer answer = sampleOnThread(clock_.uptime());
    thread_.answer(
        this,
        [tick = pace_->tick](Answer made) {
            tick(made.now, std::move(made.snapshot), made.failure);
        },
        std::move(answer));
}

void ThreadedSampler::waitOnThread() {
    if (!timers_) timers_ = std::make_unique<QtTimers>();
    if (pace_->next) timers_->cancel(*pace_->next);
    pace_->next =
        timers_->schedule(pace_->interval, pace_->interval / 10, [this] { tickOnThread(); });
}

void ThreadedSampler::stopOnThread() {
    if (pace_ && pace_->next && timers_) timers_->cancel(*pace_->next);
    pace_.reset();
}

ThreadedSampler::Answer ThreadedSampler::sampleOnThread(double now) {
    Answer answer{now, std::nullopt, {}};
    {
        const std::scoped_lock lock(spareMutex_);
        answer.snapshot = std::move(spare_);
        spare_.reset();
    }
    if (!answer.snapshot) answer.snapshot.emplace();
    // What went wrong is the coordinator's to tell, so it is told once.
    if (!thread_.attempt([&] { sampler_->sampleInto(now, *answer.snapshot); }, &answer.failure,
                         false))
        answer.snapshot.reset();
    return answer;
}

}  // namespace yipp
