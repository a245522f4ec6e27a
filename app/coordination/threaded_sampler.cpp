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

void ThreadedSampler::sample(double now, SampleDone done) {
    using Answer = std::pair<std::optional<Snapshot>, std::string>;
    Sampler* sampler = sampler_.get();
    // A failed tick is skipped, and what went wrong travels with it to the coordinator, which
    // says so.
    thread_.runHandingOnFailure(
        [sampler, now] { return Answer(sampler->sample(now), std::string()); }, this,
        [done = std::move(done)](Answer answer) {
            done(std::move(answer.first), std::move(answer.second));
        },
        [](const std::string& failure) { return Answer(std::nullopt, failure); });
}

void ThreadedSampler::reset(std::function<void()> done) {
    Sampler* sampler = sampler_.get();
    // The watch loop goes on after a failed reset as after a good one.
    thread_.run([sampler] { sampler->reset(); }, this, std::move(done), [](const std::string&) {});
}

}  // namespace yipp
