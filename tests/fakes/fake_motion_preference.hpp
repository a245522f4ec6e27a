#pragma once

#include "app/desktop/watchers/motion_preference.hpp"

namespace yipp::testing {

// The desktop's wish for less motion, set by the test.
class FakeMotionPreference : public MotionPreference {
public:
    bool reduced = false;

    bool isReduced() const override { return reduced; }
    void set(bool value) {
        reduced = value;
        emit changed(value);
    }
};

}  // namespace yipp::testing
