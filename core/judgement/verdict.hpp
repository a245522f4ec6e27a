#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/sampling/resource.hpp"

namespace yipp {

// Why an entity is over: the machine suffers and it is to blame, or one process spins a core.
enum class BreachReason { strain, runaway };

inline constexpr std::array<BreachReason, 2> allBreachReasons{BreachReason::strain,
                                                              BreachReason::runaway};

constexpr std::string_view toString(BreachReason reason) {
    return reason == BreachReason::strain ? "strain" : "runaway";
}

constexpr std::optional<BreachReason> breachReasonFromString(std::string_view text) {
    if (text == "strain") return BreachReason::strain;
    if (text == "runaway") return BreachReason::runaway;
    return std::nullopt;
}

// One finding of one tick.
struct Verdict {
    BreachReason reason = BreachReason::strain;
    double window = 0;  // seconds of over-time after which the finding is a complete breach

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// Whether the machine suffers in this tick.
struct Strain {
    bool memory = false;
    bool cpu = false;
    bool disk = false;  // tasks wait for I/O

    bool operator[](Resource resource) const {
        switch (resource) {
            case Resource::cpu:
                return cpu;
            case Resource::memory:
                return memory;
            case Resource::disk:
                return disk;
        }
        return false;
    }

    friend bool operator==(const Strain&, const Strain&) = default;
};

}  // namespace yipp
