#pragma once

#include <cstdint>
#include <functional>

#include "core/common/hash_combine.hpp"

namespace yipp {

// One incarnation of a process: a reused pid gets a new identity because its start differs.
struct ProcessIdentity {
    int32_t pid = 0;
    uint64_t startMicros = 0;  // microseconds since the Unix epoch, for display and keys
    // The start as the kernel keeps it (clock ticks after boot), exact and untouched by clock
    // steps: what is compared before a signal is sent.
    uint64_t startTicks = 0;

    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

}  // namespace yipp

template <>
struct std::hash<yipp::ProcessIdentity> {
    std::size_t operator()(const yipp::ProcessIdentity& identity) const noexcept {
        std::size_t seed = 0;
        yipp::hashCombine(seed, identity.pid);
        yipp::hashCombine(seed, identity.startMicros);
        return seed;
    }
};
