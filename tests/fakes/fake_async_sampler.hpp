#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/coordination/async_sampler.hpp"

namespace yipp::testing {

// Answers at once with `snapshot` (or what `produce` makes), unless `hold` is set: then the
// answers wait in `pending` until the test releases them.
class FakeAsyncSampler : public AsyncSampler {
public:
    Snapshot snapshot;
    std::function<std::optional<Snapshot>(double now)> produce;
    std::function<void()> onReset;
    bool hold = false;
    std::vector<double> sampleTimes;
    int resets = 0;
    std::vector<std::function<void()>> pending;

    void sample(double now, std::function<void(std::optional<Snapshot>)> done) override {
        sampleTimes.push_back(now);
        auto answer = [this, now, done = std::move(done)] {
            done(produce ? produce(now) : snapshot);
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
