#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/sampling/sampler.hpp"

namespace yipp {

// The sampler as seen from the main thread. It keeps its own pace: it samples on a timer of
// its own and answers each tick with one call on the main thread, so a tick wakes the main
// thread once. A failed sample answers with no snapshot and what went wrong.
class AsyncSampler {
public:
    using Tick = std::function<void(double now, std::optional<Snapshot> snapshot,
                                    const std::string& failure)>;

    virtual ~AsyncSampler() = default;
    // Samples at once, then every `interval` seconds (uptime), answering each tick with `tick`;
    // a new pace replaces the one before.
    virtual void startPace(double interval, Tick tick) = 0;
    // The wait under way starts again with the new interval.
    virtual void changePace(double interval) = 0;
    // No more ticks; one already taken may still answer.
    virtual void stopPace() = 0;
    // A snapshot the main thread is done with: the next tick is filled into it, which costs
    // steady processes no allocation.
    virtual void giveBack(Snapshot snapshot) = 0;
    // Forgets what earlier ticks knew (CPU times), after the ticks handed over before it.
    virtual void reset(std::function<void()> done) = 0;
};

}  // namespace yipp
