#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/coordination/async_sampler.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp::testing {

// Keeps its pace on the manual clock, as the real one does on its own thread: it samples at
// once and then every interval, answering with `snapshot` (or what `produce` makes, `failure`
// when that is nothing), unless `hold` is set: then the answers wait in `pending` until the
// test releases them.
class FakeAsyncSampler : public AsyncSampler {
public:
    explicit FakeAsyncSampler(ManualClock& clock) : clock_(clock) {}

    Snapshot snapshot;
    std::function<std::optional<Snapshot>(double now)> produce;
    std::string failure = "unreadable";  // what a failed sample says went wrong
    std::function<void()> onReset;
    bool hold = false;
    std::vector<double> sampleTimes;
    int resets = 0;
    int answers = 0;        // calls on the main thread, one per tick
    int givenBack = 0;      // snapshots handed back
    int paceTimersSet = 0;  // the sampler's own waits, which never wake the main thread
    std::vector<std::function<void()>> pending;

    void startPace(double interval, Tick tick) override {
        stopPace();
        interval_ = interval;
        tick_ = std::move(tick);
        tickNow();
    }

    void changePace(double interval) override {
        if (!tick_) return;
        interval_ = interval;
        wait();
    }

    void stopPace() override {
        if (next_) clock_.cancel(*next_);
        next_.reset();
        tick_ = nullptr;
    }

    void giveBack(Snapshot) override { ++givenBack; }

    void reset(std::function<void()> done) override {
        ++resets;
        if (onReset) onReset();
        done();
    }

    void releaseAll() {
        auto answered = std::move(pending);
        pending.clear();
        for (auto& answer : answered) answer();
    }

private:
    void tickNow() {
        next_.reset();
        wait();
        const double now = clock_.uptime();
        sampleTimes.push_back(now);
        auto answer = [this, now, tick = tick_] {
            ++answers;
            std::optional<Snapshot> made = produce ? produce(now) : snapshot;
            tick(now, std::move(made), made ? std::string() : failure);
        };
        if (hold) {
            pending.push_back(std::move(answer));
        } else {
            answer();
        }
    }

    void wait() {
        if (next_) clock_.cancel(*next_);
        ++paceTimersSet;
        next_ = clock_.schedule(interval_, interval_ / 10, [this] { tickNow(); });
    }

    ManualClock& clock_;
    double interval_ = 0;
    Tick tick_;
    std::optional<TimerID> next_;
};

}  // namespace yipp::testing
