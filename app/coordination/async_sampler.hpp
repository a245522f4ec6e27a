#pragma once

#include <functional>
#include <optional>

#include "core/sampling/sampler.hpp"

namespace yipp {

// The sampler as seen from the main thread: requests go out, answers come back later as
// calls on the main thread. A failed sample answers with nothing.
class AsyncSampler {
public:
    virtual ~AsyncSampler() = default;
    virtual void sample(double now, std::function<void(std::optional<Snapshot>)> done) = 0;
    virtual void reset(std::function<void()> done) = 0;
};

}  // namespace yipp
