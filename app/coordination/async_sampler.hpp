#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/sampling/sampler.hpp"

namespace yipp {

// The sampler as seen from the main thread: requests go out, answers come back later as
// calls on the main thread. A failed sample answers with no snapshot and what went wrong.
class AsyncSampler {
public:
    using SampleDone = std::function<void(std::optional<Snapshot> snapshot, std::string failure)>;

    virtual ~AsyncSampler() = default;
    virtual void sample(double now, SampleDone done) = 0;
    virtual void reset(std::function<void()> done) = 0;
};

}  // namespace yipp
