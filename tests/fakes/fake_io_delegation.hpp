#pragma once

#include "core/pausing/pause_system.hpp"

namespace yipp::testing {

// Says whatever the test sets; counts how often it was asked.
class FakeIoDelegation : public IoDelegation {
public:
    explicit FakeIoDelegation(bool isDelegated = true) : delegated(isDelegated) {}

    bool ioDelegated() override {
        ++asked;
        return delegated;
    }

    bool delegated;
    int asked = 0;
};

}  // namespace yipp::testing
