#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/coordination/async_sampler.hpp"

namespace yipp::testing {

// Answers at once with `snapshot` (or what `produce` makes, `failure` when that is nothing), unless
// `hold` is set: then the answers wait in `pending` until the test releases them.
class FakeAsyncSampler : public AsyncSampler {
public:
    Snapshot snapshot;
    std::function<std::optional<Snapshot>(double now)> produce;
    std::string failure = "unreadable";  // what a failed sample says went wrong
    std::function<void()> onReset;
    bool hold = false;
    std::vector<double> sampleTimes;
    int resets = 0;
    std::vector<std::function<void()>> pending;

    void sample(double now, SampleDone done) override {
        sampleTimes.push_back(now);
        auto answer = [this, now, done = std::move(done)] {
            std::optional<Snapshot> made = produce ? produce(now) : snapshot;
            done(made, made ? std::string() : failure);
        };
        if (hold) {
            pending.push_back(std::move(answer));
        } else {
            answer();
        }
    }

    void reset(std::function<void()> done) override {
        ++resets;
        if (onReset) onReset();
        done();
    }

    void releaseAll() {
        auto answers = std::move(pending);
        pending.clear();
        for (auto& answer : answers) answer();
    }
};

}  // namespace yipp::testing
