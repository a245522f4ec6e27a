#pragma once

#include <vector>

#include "core/sampling/raw_process.hpp"

namespace yipp {

// Where the user's processes come from; the live one reads /proc.
class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // The current user's processes of this moment. Never fails: what cannot be read is left out.
    virtual std::vector<RawProcess> snapshot() = 0;
};

}  // namespace yipp
